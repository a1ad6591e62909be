#pragma once
#include "frame/SceneLayer.h"

// Game 4's decorating scene.
class game4_main : public SceneLayer<game4_main> {
public:
    static constexpr const char* kName = "game4_main";
    static constexpr const char* kOwner = "counter_main";
    static constexpr bool kMultiTouch = true;

    static game4_main* sharedgame4_main() { return liveInstance(); }

protected:
    void beforeMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game4_main>;
    game4_main() = default;
};
