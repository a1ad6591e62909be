#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// The third scene of game 3's opening story: the waiter greets the farmer, the farmer
// tosses the delivery bag, the waiter thanks him, and the sorting begins.
class game3_intro3 : public SceneLayer<game3_intro3> {
public:
    static constexpr const char* kName = "game3_intro3";
    static constexpr const char* kFallback = "building_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    static constexpr float kFarmerAt = 3;
    static constexpr float kThanksAt = 7;
    static constexpr float kSceneTime = 9.5f;

    void sayFamer();
    void saythanks();
    void gotoGame();

    engine::LWFNode* movie = nullptr;  // not owned: a child of the scene

protected:
    void createBG() override;

private:
    friend class SceneLayer<game3_intro3>;
    game3_intro3() = default;
};
