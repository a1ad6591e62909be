#include "games/game2/game2_ending.h"

#include "frame/Management.h"

void game2_ending::afterMusic() { Management::sharedManagement()->hasCake = false; }

void game2_ending::createBG() { addBackground("img/game_02/vorlin_game02_bg_1.png"); }
