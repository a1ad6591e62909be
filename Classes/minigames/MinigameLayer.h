#pragma once
#include "frame/Management.h"
#include "frame/PromotionPick.h"
#include "frame/SceneLayer.h"

// The skeleton the six kitchen minigames share, on top of the scene skeleton. T names its
// number in kNumber; it returns to the kitchen by the back button and the Back key.
// Set-up: start values, analytics code kNumber + 4 (after the music when kMusicFirst), the
// music, the start voice, the back button, createBG(), then the promotion pick.
template <class T>
class MinigameLayer : public SceneLayer<T> {
public:
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr bool kMusicFirst = false;

protected:
    // The minigame's non-zero start values; runs before anything else of the set-up.
    virtual void initState() {}
    // The start voice or preloads, after the music and the analytics event.
    virtual void startVoice() {}

    void beforeMusic() final {
        initState();
        if (!T::kMusicFirst) sendAnalytics();
    }
    void afterMusic() final {
        if (T::kMusicFirst) sendAnalytics();
        startVoice();
    }
    bool setup() override {
        PromotionPick::run(this, T::kNumber == 6 ? PromotionPick::Kind::Minigame6 : PromotionPick::Kind::Minigame);
        return true;
    }

private:
    static void sendAnalytics() { Management::sharedManagement()->sendAnalysisEvent(T::kNumber + 4); }
};
