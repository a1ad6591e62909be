#include "minigames/minigame3/minigame_3_main.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/Management.h"

void minigame_3_main::startOwnMusic() { engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }

void minigame_3_main::afterMusic() { Management::sharedManagement()->sendAnalysisEvent(7); }

void minigame_3_main::createBG() { addBackground("img/mini_game/vorlin_mini03_bg01.png"); }

void minigame_3_main::callbackClose(engine::Ref* sender) {
    engine::SimpleAudioEngine::getInstance()->stopAllEffects();
    SceneLayer::callbackClose(sender);
}
