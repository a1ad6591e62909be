#pragma once
#include "frame/ActorSprite.h"

// The chef on the left of the kitchen: breathes, and greets and speaks when touched.
class kitchen_chef : public ActorSprite {
public:
    static kitchen_chef* gameWithName(const char* path, int w, int h) { return build<kitchen_chef>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~kitchen_chef() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "chef_motion";

private:
    friend class ActorSprite;
    kitchen_chef() = default;
};
