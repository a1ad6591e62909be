#pragma once
#include "frame/ActorSprite.h"

// The waiter boy behind the counter: breathes, and greets and speaks when touched, except
// while the album is open.
class counter_boy : public ActorSprite {
public:
    static counter_boy* gameWithName(const char* path, int w, int h) { return build<counter_boy>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~counter_boy() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "counter_cha";

private:
    friend class ActorSprite;
    counter_boy() = default;
};
