#pragma once
#include "frame/ActorSprite.h"

// The sous-chef at the right end of the kitchen: breathes, and greets and speaks when touched.
class kitchen_suchef : public ActorSprite {
public:
    static kitchen_suchef* gameWithName(const char* path, int w, int h) { return build<kitchen_suchef>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~kitchen_suchef() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "suchef_motion";

private:
    friend class ActorSprite;
    kitchen_suchef() = default;
};
