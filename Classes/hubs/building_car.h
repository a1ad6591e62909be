#pragma once
#include "frame/ActorSprite.h"

// The delivery truck crossing the street: the first tap on it stops it, and 2 s later
// the child is in game 3.
class building_car : public ActorSprite {
public:
    static building_car* gameWithName(const char* path, int w, int h) { return build<building_car>(path, w, h); }
    bool createWithName(const char* path, int w, int h);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Leaves for game 3's opening scene.
    void moveGame();

    static constexpr float kStopTime = 2;  // from the tap to the scene change

    bool isStopped = false;

private:
    friend class ActorSprite;
    building_car() = default;
};
