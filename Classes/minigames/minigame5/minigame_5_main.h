#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 5, the catching pots.
class minigame_5_main : public MinigameLayer<minigame_5_main> {
public:
    static constexpr const char* kName = "minigame_5_main";
    static constexpr int kNumber = 5;
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPhysics = true;
    static constexpr float kGravityY = -200;

    static minigame_5_main* sharedminigame_5_main() { return liveInstance(); }
    void onExit() override;

    const engine::Size& visibleSize = size;

protected:
    void startVoice() override;  // the preloads
    void createBG() override;

private:
    friend class SceneLayer<minigame_5_main>;
    minigame_5_main() = default;
    template <class F>
    static void forEachEffect(F fn);
};
