#pragma once
#include "frame/SceneLayer.h"

// Game 2's till scene.
class game2_main : public SceneLayer<game2_main> {
public:
    static constexpr const char* kName = "game2_main";
    static constexpr const char* kOwner = "counter_main";
    static constexpr bool kMultiTouch = true;

    static game2_main* sharedgame2_main() { return liveInstance(); }

protected:
    void beforeMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game2_main>;
    game2_main() = default;
};
