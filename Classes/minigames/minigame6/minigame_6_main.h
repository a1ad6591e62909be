#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 6, the fitting shapes.
class minigame_6_main : public MinigameLayer<minigame_6_main> {
public:
    static constexpr const char* kName = "minigame_6_main";
    static constexpr int kNumber = 6;
    static constexpr bool kMusicFirst = true;
    static constexpr bool kPhysics = true;
    static constexpr float kGravityY = -600;

    static minigame_6_main* sharedminigame_6_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void createBG() override;

private:
    friend class SceneLayer<minigame_6_main>;
    minigame_6_main() = default;
};
