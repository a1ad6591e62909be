#pragma once
#include "frame/ActorSprite.h"

// A box on game 3's shelf, the drop target of one food. While a finger moves over it the
// box names its food as the sorting scene's target; a touch that ends on it while the held
// food is not the target makes the waiter say no.
class game3_item : public ActorSprite {
public:
    static game3_item* gameWithName(const char* path) { return build<game3_item>(path); }
    bool createWithName(const char* path);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    int foodId = 0;  // written by the page right after creation

private:
    friend class ActorSprite;
    game3_item() = default;
};
