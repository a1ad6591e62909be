#pragma once
#include "frame/SceneLayer.h"

// Game 2's intro before the till.
class game2_intro : public SceneLayer<game2_intro> {
public:
    static constexpr const char* kName = "game2_intro";
    static constexpr const char* kOwner = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;
    static constexpr bool kMultiTouch = true;

    static game2_intro* sharedgame2_intro() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<game2_intro>;
    game2_intro() = default;
};
