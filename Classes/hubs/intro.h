#pragma once
#include "frame/SceneLayer.h"
#include "hubs/index_page.h"

// The title splash between the logo and the main menu.
class intro : public SceneLayer<intro> {
public:
    static constexpr const char* kName = "intro";
    using Fallback = index_page;
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr SceneMusic kMusic = SceneMusic::None;

    // Hands over to the main menu.
    void gotoNext();

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<intro>;
    intro() = default;
};
