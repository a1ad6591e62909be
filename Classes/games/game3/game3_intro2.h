#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// The second scene of game 3's opening story: the delivery truck drives up; 4 s later the
// story goes on.
class game3_intro2 : public SceneLayer<game3_intro2> {
public:
    static constexpr const char* kName = "game3_intro2";
    static constexpr const char* kFallback = "building_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    static constexpr float kSceneTime = 4;
    static constexpr float kDriveTime = 3;
    static constexpr float kDriveDistance = 1200;

    void gotoNext();

    engine::LWFNode* movie = nullptr;  // the truck; not owned: a child of the scene

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<game3_intro2>;
    game3_intro2() = default;
};
