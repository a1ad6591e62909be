#pragma once
#include "frame/SceneLayer.h"

// A scene of game 3's opening story.
class game3_intro2 : public SceneLayer<game3_intro2> {
public:
    static constexpr const char* kName = "game3_intro2";
    static constexpr const char* kFallback = "building_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

protected:
    void createBG() override;

private:
    friend class SceneLayer<game3_intro2>;
    game3_intro2() = default;
};
