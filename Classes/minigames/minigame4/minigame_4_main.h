#pragma once
#include "frame/SceneLayer.h"

// Minigame 4, the filling bottles.
class minigame_4_main : public SceneLayer<minigame_4_main> {
public:
    static constexpr const char* kName = "minigame_4_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr SceneMusic kMusic = SceneMusic::Own;

    static minigame_4_main* sharedminigame_4_main() { return liveInstance(); }

    const engine::Size& visibleSize = size;

protected:
    void beforeMusic() override;
    void startOwnMusic() override;
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_4_main>;
    minigame_4_main() = default;
};
