#pragma once
#include "frame/SceneLayer.h"

// Minigame 1, the frying pan.
class minigame_1_main : public SceneLayer<minigame_1_main> {
public:
    static constexpr const char* kName = "minigame_1_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr int kBackButtonZ = 9999;  // above the pot lid
    static constexpr bool kMultiTouch = true;
    static constexpr float kMusicVolume = 0.4f;
    static constexpr bool kPhysics = true;

    static minigame_1_main* sharedminigame_1_main() { return liveInstance(); }
    void callbackClose(engine::Ref* sender) override;

    const engine::Size& visibleSize = size;

protected:
    void beforeMusic() override;
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_1_main>;
    minigame_1_main() = default;
};
