#pragma once
#include "minigames/MinigameLayer.h"

// Minigame 3, the washing dishes.
class minigame_3_main : public MinigameLayer<minigame_3_main> {
public:
    static constexpr const char* kName = "minigame_3_main";
    static constexpr int kNumber = 3;
    static constexpr SceneMusic kMusic = SceneMusic::Own;
    static constexpr bool kMusicFirst = true;

    static minigame_3_main* sharedminigame_3_main() { return liveInstance(); }
    void callbackClose(engine::Ref* sender) override;

    const engine::Size& visibleSize = size;
    bool isClean = false;
    int level = 0;

protected:
    void initState() override {
        isClean = true;
        level = 1;
    }
    void startOwnMusic() override;
    void startVoice() override;
    void createBG() override;

private:
    friend class SceneLayer<minigame_3_main>;
    minigame_3_main() = default;
};
