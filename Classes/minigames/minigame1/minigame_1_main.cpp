#include "minigames/minigame1/minigame_1_main.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/ActorSprite.h"

void minigame_1_main::startVoice() {
    char voice[64];
    std::snprintf(voice, sizeof voice, "snd/suchef/suchef_minigame1_start_%d.mp3", ActorSprite::languageIndex());
    engine::SimpleAudioEngine::getInstance()->playEffect(voice);
}

void minigame_1_main::createBG() { addBackground("img/mini_game/vorlin_mini01_bg01.png"); }

void minigame_1_main::callbackClose(engine::Ref* sender) {
    engine::SimpleAudioEngine::getInstance()->stopAllEffects();
    SceneLayer::callbackClose(sender);
}

void minigame_1_main::afterChildrenRemoved() { engine::SimpleAudioEngine::getInstance()->stopAllEffects(); }
