#pragma once
#include "frame/SceneLayer.h"

// Game 3's sorting scene.
class game3_main : public SceneLayer<game3_main> {
public:
    static constexpr const char* kName = "game3_main";
    static constexpr const char* kOwner = "building_main";
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static game3_main* sharedgame3_main() { return liveInstance(); }

    // The pager's page-changed callback; page0 is the page now shown, counted from 0.
    void resetNavi(int page0);

    engine::Sprite* pageDots[4] = {nullptr, nullptr, nullptr, nullptr};  // page marks
    int currentPage = 0;  // 1-based page shown

protected:
    void beforeMusic() override;
    void afterMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game3_main>;
    game3_main() = default;
};
