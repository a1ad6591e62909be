#pragma once
#include "frame/ActorSprite.h"

// A piece of food in the frying pan. It cooks through four looks while it lies in the pan
// (not while held), can be dragged one at a time and is plated when released near the
// top-right corner; released far from the pan it glides back to the centre and is kicked.
class minigame_1_food : public ActorSprite {
public:
    static constexpr int kFoodTypes = 5;
    // The frames in the pan at which a piece of each type reaches looks 2, 3 and 4.
    static constexpr int kCookFrames[kFoodTypes][3] = {
        {80, 330, 510}, {180, 410, 620}, {120, 410, 580}, {150, 350, 650}, {100, 410, 610}};
    // Tag of the actions that move or turn the piece (glide, pending reset, kick, turn).
    static constexpr int kMoveTag = 7101;

    static minigame_1_food* gameWithName(const char* picture, int type) {
        return build<minigame_1_food>(picture, type);
    }
    bool createWithName(const char* picture, int type);

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    void moveRandomDelay();  // moveRandom() 0.9 s later
    void moveRandom();       // one of four diagonal impulses, then a turn
    void resetPhysics();     // dynamic again, then moveRandom()

    float cookFrames = 0;
    int foodType = 0;
    int cookStage = 0;
    bool isHeld = false;
    engine::Sprite* look2Sprite = nullptr;  // children, not owned here
    engine::Sprite* look3Sprite = nullptr;
    engine::Sprite* look4Sprite = nullptr;

private:
    friend class ActorSprite;
    minigame_1_food() = default;
    // Back to the pan's physics at rest, as a body dropped there.
    void becomeDynamic();
    void putDown();
};
