#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 4, the filling bottles.
class minigame_4_main : public MinigameLayer<minigame_4_main> {
public:
    static constexpr const char* kName = "minigame_4_main";
    static constexpr int kNumber = 4;
    static constexpr SceneMusic kMusic = SceneMusic::Own;

    static minigame_4_main* sharedminigame_4_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void startOwnMusic() override;
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_4_main>;
    minigame_4_main() = default;
};
