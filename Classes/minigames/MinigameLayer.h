#pragma once
#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/ActorSprite.h"
#include "frame/Analytics.h"
#include "frame/Management.h"
#include "frame/PromotionPick.h"
#include "frame/SceneLayer.h"

// The skeleton the six kitchen minigames share, on top of the scene skeleton. T names its
// number in kNumber; it returns to the kitchen by the back button and the Back key.
// Set-up: start values, the minigame's analytics code (after the music when kMusicFirst), the
// music, the start voice, the back button, createBG(), then the promotion pick.
// kStartVoice, when set, is the start voice's file name with %d for the language index;
// kStopEffectsOnClose stops every sound effect before the back button's click.
template <class T>
class MinigameLayer : public SceneLayer<T> {
public:
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButtonFirst = true;
    static constexpr bool kMusicFirst = false;
    static constexpr const char* kStartVoice = nullptr;
    static constexpr bool kStopEffectsOnClose = false;

    void callbackClose(engine::Ref* sender) override {
        if (T::kStopEffectsOnClose) engine::SimpleAudioEngine::getInstance()->stopAllEffects();
        SceneLayer<T>::callbackClose(sender);
    }

protected:
    // The minigame's non-zero start values; runs before anything else of the set-up.
    virtual void initState() {}
    // The start voice or preloads, after the music and the analytics event; by default
    // plays kStartVoice.
    virtual void startVoice() {
        if constexpr (T::kStartVoice != nullptr) {
            char voice[64];
            std::snprintf(voice, sizeof voice, T::kStartVoice, ActorSprite::languageIndex());
            engine::SimpleAudioEngine::getInstance()->playEffect(voice);
        }
    }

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
    static void sendAnalytics() { Management::sharedManagement()->sendAnalysisEvent(analytics::minigame<T::kNumber>()); }
};
