#pragma once
#include "frame/ActorSprite.h"

// An animated kitchen prop: its movie plays on its own, and it never reacts to a touch.
class kitchen_obj : public ActorSprite {
public:
    static kitchen_obj* gameWithName(const char* path, int w, int h) { return build<kitchen_obj>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~kitchen_obj() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    friend class ActorSprite;
    kitchen_obj() = default;
};
