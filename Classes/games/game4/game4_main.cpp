#include "games/game4/game4_main.h"

#include "frame/Management.h"

void game4_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(4); }

void game4_main::createBG() { addBackground("img/game_04/vorlin_game04_bg01.png"); }
