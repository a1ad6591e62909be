#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 2, the chopping board.
class minigame_2_main : public MinigameLayer<minigame_2_main> {
public:
    static constexpr const char* kName = "minigame_2_main";
    static constexpr int kNumber = 2;

    static minigame_2_main* sharedminigame_2_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void createBG() override;

private:
    friend class SceneLayer<minigame_2_main>;
    minigame_2_main() = default;
};
