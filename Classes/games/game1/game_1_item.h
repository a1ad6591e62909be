#pragma once
#include "frame/ActorSprite.h"

// One food box on game 1's shelves. A touch that begins on it names the food (the
// sous-chef's voice) and hands the food to the shopping scene, which drags it; the box
// itself never moves.
class game_1_item : public ActorSprite {
public:
    static game_1_item* gameWithName(const char* path) { return build<game_1_item>(path); }
    bool createWithName(const char* path) { return initPicture(path); }
    ~game_1_item() override = default;

    // Outside the box: not claimed. Inside: claimed; with a live shopping scene that is not
    // dragging another finger's food, starts the drag of foodId and names the food.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    int foodId = 0;  // 1..30, set by the shelf page right after creation

private:
    friend class ActorSprite;
    game_1_item() = default;
};
