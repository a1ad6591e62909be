#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// Game 2's ending: the sold sign drops, the waiter smiles, the result popup pays 3 coins
// and the counter follows. The cake waiting at the counter is sold as soon as it starts.
// Keys only click; the back button returns to the counter (no coins before 4.5 s).
class game2_ending : public SceneLayer<game2_ending> {
public:
    static constexpr const char* kName = "game2_ending";
    static constexpr const char* kOwner = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;
    static constexpr bool kMultiTouch = true;

    static game2_ending* sharedgame2_ending() { return liveInstance(); }

    // Steps of the timeline (0.5 s, 1.5 s, 4.5 s, 10.5 s).
    void setHand();
    void setSmile();
    void createResult();
    void gotoNext();

    // Not owned: children of the layer.
    engine::LWFNode* waiterMovie = nullptr;
    engine::Sprite* soldSign = nullptr;

protected:
    void afterMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game2_ending>;
    game2_ending() = default;
};
