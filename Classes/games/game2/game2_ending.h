#pragma once
#include "frame/SceneLayer.h"

// Game 2's ending; the cake waiting at the counter is sold.
class game2_ending : public SceneLayer<game2_ending> {
public:
    static constexpr const char* kName = "game2_ending";
    static constexpr const char* kOwner = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;
    static constexpr bool kMultiTouch = true;

    static game2_ending* sharedgame2_ending() { return liveInstance(); }

protected:
    void afterMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game2_ending>;
    game2_ending() = default;
};
