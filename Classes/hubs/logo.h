#pragma once
#include "frame/SceneLayer.h"

// The maker's logo splash: the first scene of every run.
class logo : public SceneLayer<logo> {
public:
    static constexpr const char* kName = "logo";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    // Hands over to the title splash.
    void gotoNext();

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<logo>;
    logo() = default;
};
