#pragma once
#include "frame/SceneLayer.h"
#include "hubs/kitchen_main.h"

// Game 1's shopping scene.
class game1_play_main : public SceneLayer<game1_play_main> {
public:
    static constexpr const char* kName = "game1_play_main";
    using Owner = kitchen_main;
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static game1_play_main* sharedgame1_play_main() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<game1_play_main>;
    game1_play_main() = default;
};
