#include "minigames/minigame1/minigame_1_main.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/Management.h"

void minigame_1_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(5); }

void minigame_1_main::createBG() { addBackground("img/mini_game/vorlin_mini01_bg01.png"); }

void minigame_1_main::callbackClose(engine::Ref* sender) {
    engine::SimpleAudioEngine::getInstance()->stopAllEffects();
    SceneLayer::callbackClose(sender);
}

void minigame_1_main::afterChildrenRemoved() { engine::SimpleAudioEngine::getInstance()->stopAllEffects(); }
