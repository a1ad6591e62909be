#pragma once
#include "frame/SceneLayer.h"

// Game 4's intro: the pastry cook invites the child.
class game4_intro : public SceneLayer<game4_intro> {
public:
    static constexpr const char* kName = "game4_intro";
    static constexpr const char* kFallback = "counter_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

protected:
    void createBG() override;

private:
    friend class SceneLayer<game4_intro>;
    game4_intro() = default;
};
