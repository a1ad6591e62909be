#pragma once
#include "frame/SceneLayer.h"
#include "hubs/index_page.h"

// The street hub in front of the restaurant; it plays its own music.
class building_main : public SceneLayer<building_main> {
public:
    static constexpr const char* kName = "building_main";
    using Owner = index_page;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::Own;
    static constexpr bool kPurgeSpriteFrames = true;

    static building_main* sharedbuilding_main() { return liveInstance(); }
    void callbackClose(engine::Ref* sender) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;

protected:
    void createBG() override;
    void startOwnMusic() override;

private:
    friend class SceneLayer<building_main>;
    building_main() = default;
};
