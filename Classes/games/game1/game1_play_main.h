#pragma once
#include "frame/SceneLayer.h"

// Game 1's shopping scene.
class game1_play_main : public SceneLayer<game1_play_main> {
public:
    static constexpr const char* kName = "game1_play_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static game1_play_main* sharedgame1_play_main() { return liveInstance(); }

    // The pager's page-changed callback; page0 is the page now shown, counted from 0.
    void resetNavi(int page0);

    engine::Sprite* pageDots[4] = {nullptr, nullptr, nullptr, nullptr};  // page marks
    engine::Sprite* categoryTitle = nullptr;  // title of the shelf page just reached
    int currentPage = 0;                      // 1-based page shown

protected:
    void createBG() override;

private:
    friend class SceneLayer<game1_play_main>;
    game1_play_main() = default;
};
