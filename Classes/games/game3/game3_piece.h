#pragma once
#include "frame/ActorSprite.h"

// A delivered food in game 3's sorting scene, dragged by one finger onto the box that shows
// it. A drop counts when the last box any touch moved over shows this food; then the piece
// pops, vanishes and takes no more touches. Any other drop, and a cancelled touch, send it
// home.
class game3_piece : public ActorSprite {
public:
    static constexpr float kHeldScale = 1.2f;
    static constexpr float kHomeTime = 0.15f;

    static game3_piece* gameWithName(const char* path) { return build<game3_piece>(path); }
    bool createWithName(const char* path);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    int foodId = 0;
    engine::Vec2 homePosition;
    bool placed = false;  // dropped on its box: on its way out, inert

private:
    friend class ActorSprite;
    game3_piece() = default;
    // Back to homePosition; the scene holds nothing any more.
    void goHome();
    // Whether touch is the finger holding this piece.
    bool holds(const engine::Touch* touch) const { return holdingTouch >= 0 && touch->getID() == holdingTouch; }

    int holdingTouch = -1;  // id of the touch that picked the piece, -1 when not held
};
