#pragma once
#include "frame/SceneLayer.h"

// Minigame 2, the chopping board.
class minigame_2_main : public SceneLayer<minigame_2_main> {
public:
    static constexpr const char* kName = "minigame_2_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;

    static minigame_2_main* sharedminigame_2_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void beforeMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<minigame_2_main>;
    minigame_2_main() = default;
};
