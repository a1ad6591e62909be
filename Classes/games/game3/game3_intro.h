#pragma once
#include "frame/SceneLayer.h"

// The first scene of game 3's opening story; it restarts the music.
class game3_intro : public SceneLayer<game3_intro> {
public:
    static constexpr const char* kName = "game3_intro";
    static constexpr const char* kFallback = "building_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::Own;

protected:
    void beforeMusic() override;
    void startOwnMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game3_intro>;
    game3_intro() = default;
};
