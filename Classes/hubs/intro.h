#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// The title splash between the logo and the main menu.
class intro : public SceneLayer<intro> {
public:
    static constexpr const char* kName = "intro";
    static constexpr const char* kFallback = "index_page";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    // Hands over to the main menu.
    void gotoNext();
    // The brand sound.
    void saytxt();
    // Starts the title movie's "index" label.
    void playAni();

    engine::LWFNode* movie = nullptr;  // the title movie, a child of the layer

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<intro>;
    intro() = default;
};
