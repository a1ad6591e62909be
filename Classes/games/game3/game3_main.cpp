#include "games/game3/game3_main.h"

#include "frame/Management.h"

void game3_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(3); }

void game3_main::afterMusic() {
    for (int& food : Management::sharedManagement()->pickedFood) food = 0;
}

void game3_main::createBG() { addBackground("img/game_03/vorlin_game03_bg_01.png"); }
