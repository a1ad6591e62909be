#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// Game 4's intro: the pastry cook invites the child; any touch leads on to decorating.
// No back button and no Back key.
class game4_intro : public SceneLayer<game4_intro> {
public:
    static constexpr const char* kName = "game4_intro";
    static constexpr const char* kFallback = "counter_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    static constexpr const char* kCookInstance = "game04_cha";

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // Cuts the intro voice and hands over to the decorating scene (once).
    void gotoNext();

    engine::LWFNode* cookMovie = nullptr;  // a child of the layer
    unsigned voiceId = 0;                  // the intro voice

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<game4_intro>;
    game4_intro() = default;
    bool leaving = false;
};
