#pragma once
#include "frame/SceneLayer.h"

// Game 1's order scene.
class game1_main : public SceneLayer<game1_main> {
public:
    static constexpr const char* kName = "game1_main";
    static constexpr const char* kOwner = "kitchen_main";

    static game1_main* sharedgame1_main() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<game1_main>;
    game1_main() = default;
};
