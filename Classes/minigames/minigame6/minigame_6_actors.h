#pragma once
#include <string>

#include "engine/node/Sprite.h"
#include "frame/ActorSprite.h"

// A shape: picked up by a touch on it while no other is held, dragged, flicked on release.
// While held it hangs from the finger through a grab of bounded force: it pushes the other
// shapes aside but stops at the wall.
class minigame_6_obj : public ActorSprite {
public:
    static minigame_6_obj* gameWithName(const char* path) { return build<minigame_6_obj>(path); }
    bool createWithName(const char* path);
    // Follows the shape's rotation: the touch in node space lies in (0, 0, content size).
    bool containsTouchLocation(engine::Touch* touch) const { return containsTouchLocationInContent(touch); }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A cancelled hold drops the shape where it is, with no flick, and frees the hand at once.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // A shape fallen below y -100 comes back at (w/2, 150), keeping its velocity.
    void update(float dt) override;
    void resetStatus();

    engine::Vec2 touchPos, prevTouchPos;  // at the most recent move
    int kind = 0;

private:
    // Back to the shapes' physics: dynamic, falling, no longer held.
    void drop();
};

// A silhouette: a touch ending on it while a shape of its kind is held fills it.
class minigame_6_part : public ActorSprite {
public:
    static minigame_6_part* gameWithName(const char* path) { return build<minigame_6_part>(path); }
    bool createWithName(const char* path);
    // The full picture from fullPath, hidden, as a child at the centre.
    void createSp();
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return isFilled != 1; }
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* fullSprite = nullptr;  // a child
    int kind = 0;
    int isFilled = 0;
    std::string fullPath;
};
