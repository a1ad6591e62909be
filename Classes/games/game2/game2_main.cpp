#include "games/game2/game2_main.h"

#include "frame/Management.h"

void game2_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(2); }

void game2_main::createBG() { addBackground("img/game_02/vorlin_game02_bg_2.png"); }
