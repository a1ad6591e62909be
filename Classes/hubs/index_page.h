#pragma once
#include "frame/SceneLayer.h"

// The main menu.
class index_page : public SceneLayer<index_page> {
public:
    static constexpr const char* kName = "index_page";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::Own;  // Back: the exit question
    static constexpr bool kMultiTouch = true;
    static constexpr bool kHideKidoz = true;

    static index_page* sharedindex_page() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<index_page>;
    index_page() = default;
};
