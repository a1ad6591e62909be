#pragma once
#include "frame/SceneLayer.h"

// Minigame 5, the catching pots.
class minigame_5_main : public SceneLayer<minigame_5_main> {
public:
    static constexpr const char* kName = "minigame_5_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPhysics = true;
    static constexpr float kGravityY = -200;

    static minigame_5_main* sharedminigame_5_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void beforeMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<minigame_5_main>;
    minigame_5_main() = default;
};
