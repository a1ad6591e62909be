#pragma once
#include "frame/ActorSprite.h"

// The boy in front of the building: waves, or moonwalks 170 points out and back, when
// touched; during the 6 s of a moonwalk he refuses touches.
class building_boy : public ActorSprite {
public:
    static building_boy* gameWithName(const char* path, int w, int h) { return build<building_boy>(path, w, h); }
    bool createWithName(const char* path, int w, int h);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Ends a moonwalk: the boy shows his own movie again and answers touches.
    void resetAni();

    static constexpr const char* kInstance = "building_cha01";
    static constexpr const char* kMoonInstance = "building_moon";
    static constexpr const char* kMoonMovie = "lwf/building_cha_01_s/building_cha_01_s.lwf";
    static constexpr float kWalk = 170;       // points out, then back
    static constexpr float kWalkTime = 3;     // seconds each way
    static constexpr float kMoonwalkTime = 6;

    engine::LWFNode* moonwalkMovie = nullptr;  // a child of the box, hidden unless moonwalking
    bool isMoonwalking = false;

private:
    friend class ActorSprite;
    building_boy() = default;
    void wave();
    void moonwalk();
};
