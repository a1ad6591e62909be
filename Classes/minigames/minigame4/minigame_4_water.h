#pragma once
#include "frame/ActorSprite.h"

// The tap over the belt: an invisible box holding its movie (instance "mini04_water",
// labels "in" closed and "out" running). It claims every touch and does nothing with it.
class minigame_4_water : public ActorSprite {
public:
    static constexpr const char* kInstance = "mini04_water";

    static minigame_4_water* gameWithName(const char* path, int w, int h) { return build<minigame_4_water>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int isFlowing = 0;  // 1 while the water runs
};
