#pragma once
#include "frame/ActorSprite.h"

// The kitchen's oven: opens and closes by itself every 4 s, and a tap on it leaves for game 1.
class kitchen_oven : public ActorSprite {
public:
    static kitchen_oven* gameWithName(const char* path) { return build<kitchen_oven>(path); }
    bool createWithName(const char* path);
    ~kitchen_oven() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    static constexpr float kCycle = 4.0f;  // from entering the stage to the first opening, and between openings
    static constexpr float kOpenFor = 1.0f;

    // One opening cycle, and the next one kCycle later.
    void openAni();
    // Leaves for game 1.
    void startGame1();

private:
    friend class ActorSprite;
    kitchen_oven() = default;
};
