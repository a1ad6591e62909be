#pragma once
#include "frame/ActorSprite.h"

// The animated cashier at the till; taps on it go to the hotspot in front of it.
class counter_cash : public ActorSprite {
public:
    static counter_cash* gameWithName(const char* path, int w, int h) { return build<counter_cash>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~counter_cash() override = default;

    bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override { return true; }

private:
    friend class ActorSprite;
    counter_cash() = default;
};
