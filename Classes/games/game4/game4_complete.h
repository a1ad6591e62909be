#pragma once
#include "frame/SceneLayer.h"
#include "games/game4/game4_main.h"
#include "hubs/counter_main.h"

// Game 4's completed cake; its back button starts a new cake.
class game4_complete : public SceneLayer<game4_complete> {
public:
    static constexpr const char* kName = "game4_complete";
    using Owner = game4_main;
    using Fallback = counter_main;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

protected:
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<game4_complete>;
    game4_complete() = default;
};
