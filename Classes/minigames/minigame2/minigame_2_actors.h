#pragma once
#include "frame/ActorSprite.h"

// A food on the shelf; a tap while the board is free puts the food on it.
class minigame_2_btn : public ActorSprite {
public:
    static minigame_2_btn* gameWithName(const char* path) { return build<minigame_2_btn>(path); }
    bool createWithName(const char* path) { return initPicture(path); }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    int foodType = 0;
};

// The food on the board: each tap on what is left of it chops a slice off its right end.
class minigame_2_obj : public ActorSprite {
public:
    static minigame_2_obj* gameWithName(const char* path) { return build<minigame_2_obj>(path); }
    bool createWithName(const char* path);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // After 0.6 s slides down out of sight and goes.
    void removeFood();

    int foodType = 0;
    int cutCount = 0;

private:
    void cut(float width);
    void finish();
    void playSounds(bool finishing) const;
};

// A garlic clove on the board: a tap turns it into a slice.
class minigame_2_garlic : public ActorSprite {
public:
    static minigame_2_garlic* gameWithName(const char* path) { return build<minigame_2_garlic>(path); }
    bool createWithName(const char* path);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void removeFood();

    int foodType = 0;
    int cutCount = 0;
};
