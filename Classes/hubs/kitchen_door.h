/*
 * Declares a door that needs all three touch handlers together: one starts the tap, one counts
 * movement and the last decides.
 */
#pragma once
#include "frame/ActorSprite.h"

// The kitchen's door: each tap opens or closes it.
class kitchen_door : public ActorSprite {
public:
    static kitchen_door* gameWithName(const char* path) { return build<kitchen_door>(path); }
    bool createWithName(const char* path);
    ~kitchen_door() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Flips when the swing starts, not when it ends.
    bool isOpen = false;

private:
    friend class ActorSprite;
    kitchen_door() = default;
};
