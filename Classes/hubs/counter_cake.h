#pragma once
#include "frame/ActorSprite.h"

// The animated cake display; taps on it go to the hotspot in front of it.
class counter_cake : public ActorSprite {
public:
    static counter_cake* gameWithName(const char* path, int w, int h) { return build<counter_cake>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~counter_cake() override = default;

    bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override { return true; }

private:
    friend class ActorSprite;
    counter_cake() = default;
};
