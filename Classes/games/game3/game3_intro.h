#pragma once
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}

// The first scene of game 3's opening story: the truck honks and the waiter calls. It
// restarts the music and hands over to the next scene when its movie's segment ends, or
// kFallbackMargin after the segment's length when the movie never says so.
class game3_intro : public SceneLayer<game3_intro> {
public:
    static constexpr const char* kName = "game3_intro";
    static constexpr const char* kFallback = "building_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::None;
    static constexpr bool kMultiTouch = true;
    static constexpr SceneMusic kMusic = SceneMusic::Own;

    static constexpr const char* kMovieInstance = "game04_hi";
    static constexpr const char* kLabel = "ohyeah";
    static constexpr float kFallbackMargin = 0.5f;

    void sayTxt();
    // Seconds from entering the stage to the fallback hand-over.
    float fallbackDelay() const;

    engine::LWFNode* movie = nullptr;  // not owned: a child of the scene

protected:
    void beforeMusic() override;
    void startOwnMusic() override;
    void createBG() override;

private:
    friend class SceneLayer<game3_intro>;
    game3_intro() = default;
    void gotoNext();
    void movieDidNotEnd();

    bool leaving = false;  // the hand-over has been made
};
