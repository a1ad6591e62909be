#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// Game 2's intro: the waiter speaks and the bag drops into view, then the till.
// Keys only click; the back button returns to the counter.
class game2_intro : public SceneLayer<game2_intro> {
public:
    static constexpr const char* kName = "game2_intro";
    static constexpr const char* kOwner = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;
    static constexpr bool kMultiTouch = true;

    static game2_intro* sharedgame2_intro() { return liveInstance(); }

    // Steps of the timeline (1 s: setSmile, 4.5 s: gotoNext).
    void setHand();  // "hand_up", then setSmile 0.4 s later
    void setSmile();
    void gotoNext();

    // Not owned: children of the layer.
    engine::LWFNode* waiterMovie = nullptr;
    engine::Sprite* bag = nullptr;

protected:
    void createBG() override;

private:
    friend class SceneLayer<game2_intro>;
    game2_intro() = default;
};
