#include "minigames/minigame3/minigame_3_main.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/ActorSprite.h"

void minigame_3_main::startOwnMusic() { engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }

void minigame_3_main::startVoice() {
    char voice[64];
    std::snprintf(voice, sizeof voice, "snd/suchef/suchef_minigame3_0_%d.mp3", ActorSprite::languageIndex());
    engine::SimpleAudioEngine::getInstance()->playEffect(voice);
}

void minigame_3_main::createBG() { addBackground("img/mini_game/vorlin_mini03_bg01.png"); }

void minigame_3_main::callbackClose(engine::Ref* sender) {
    engine::SimpleAudioEngine::getInstance()->stopAllEffects();
    SceneLayer::callbackClose(sender);
}
