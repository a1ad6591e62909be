#pragma once
#include "frame/SceneLayer.h"

// Game 4's completed cake; its back button starts a new cake.
class game4_complete : public SceneLayer<game4_complete> {
public:
    static constexpr const char* kName = "game4_complete";
    static constexpr const char* kOwner = "game4_main";
    static constexpr const char* kFallback = "counter_main";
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
