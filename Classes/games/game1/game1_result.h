#pragma once
#include "frame/SceneLayer.h"

// Game 1's result scene; it leaves on its own timer.
class game1_result : public SceneLayer<game1_result> {
public:
    static constexpr const char* kName = "game1_result";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;

    static game1_result* sharedgame1_result() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<game1_result>;
    game1_result() = default;
};
