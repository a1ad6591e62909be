#pragma once
#include "frame/SceneLayer.h"
#include "hubs/building_main.h"

// Game 3's sorting scene.
class game3_main : public SceneLayer<game3_main> {
public:
    static constexpr const char* kName = "game3_main";
    using Owner = building_main;
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static game3_main* sharedgame3_main() { return liveInstance(); }

protected:
    void beforeMusic() override;
    void afterMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game3_main>;
    game3_main() = default;
};
