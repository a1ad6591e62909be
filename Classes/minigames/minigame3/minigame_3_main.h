#pragma once
#include "frame/SceneLayer.h"

// Minigame 3, the washing dishes.
class minigame_3_main : public SceneLayer<minigame_3_main> {
public:
    static constexpr const char* kName = "minigame_3_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr SceneMusic kMusic = SceneMusic::Own;

    static minigame_3_main* sharedminigame_3_main() { return liveInstance(); }
    void callbackClose(engine::Ref* sender) override;

    const engine::Size& visibleSize = size;

protected:
    void startOwnMusic() override;
    void afterMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<minigame_3_main>;
    minigame_3_main() = default;
};
