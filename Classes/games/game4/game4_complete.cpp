#include "games/game4/game4_complete.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/Management.h"

void game4_complete::createBG() {
    Management::sharedManagement()->hasCake = true;
    addBackground("img/game_04/vorlin_game04_bg04.png");
}

void game4_complete::afterChildrenRemoved() { engine::SimpleAudioEngine::getInstance()->stopAllEffects(); }
