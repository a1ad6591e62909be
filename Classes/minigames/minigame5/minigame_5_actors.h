#pragma once
#include "engine/lwf/LWFNode.h"
#include "frame/ActorSprite.h"

// The boy: an invisible box with his movie on top; walks with the scene's walkDirection and
// stays upright whatever the physics does.
class minigame_5_cha : public ActorSprite {
public:
    static minigame_5_cha* gameWithName(const char* path, int w, int h) { return build<minigame_5_cha>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    // Claims every touch and does nothing with it.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void update(float dt) override;

    engine::LWFNode* sweatMovie = nullptr;  // a child: shown while more than three pots are caught
    bool isRunPlaying = false;              // a walk label has started and not yet ended
};

// A falling pot. Once caught it rides along with the boy; below y 200 it is counted out,
// below y 150 it fades away.
class minigame_5_pot : public ActorSprite {
public:
    static minigame_5_pot* gameWithName(const char* path) { return build<minigame_5_pot>(path); }
    bool createWithName(const char* path);
    void update(float dt) override;
    bool containsTouchLocation(engine::Touch* touch) const { return containsTouchLocationInContent(touch); }

    int isCaught = 0;  // 1 while counted in the scene's clearPoint

private:
    void countOut();
};
