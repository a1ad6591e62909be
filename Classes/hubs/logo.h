#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// The maker's logo splash: the first scene of every run. It also sends the start-up
// analytics call and records the first run of the install.
class logo : public SceneLayer<logo> {
public:
    static constexpr const char* kName = "logo";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    // Hands over to the title splash.
    void gotoNext();
    // The logo's sound.
    void sayTxt();

    engine::LWFNode* movie = nullptr;  // the maker's logo movie, a child of the layer

protected:
    void beforeMusic() override;
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<logo>;
    logo() = default;
};
