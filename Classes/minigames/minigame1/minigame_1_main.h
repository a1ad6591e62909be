#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 1, the frying pan.
class minigame_1_main : public MinigameLayer<minigame_1_main> {
public:
    static constexpr const char* kName = "minigame_1_main";
    static constexpr int kNumber = 1;
    static constexpr int kBackButtonZ = 9999;  // above the pot lid
    static constexpr bool kMultiTouch = true;
    static constexpr float kMusicVolume = 0.4f;
    static constexpr bool kPhysics = true;

    static minigame_1_main* sharedminigame_1_main() { return liveInstance(); }
    void callbackClose(engine::Ref* sender) override;

    const engine::Size& visibleSize = size;
    int heatTicks = 0;

protected:
    void initState() override { heatTicks = 1000; }
    void startVoice() override;
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_1_main>;
    minigame_1_main() = default;
};
