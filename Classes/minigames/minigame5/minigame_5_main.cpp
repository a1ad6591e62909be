#include "minigames/minigame5/minigame_5_main.h"

#include "frame/Management.h"

void minigame_5_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(9); }

void minigame_5_main::createBG() { addBackground("img/mini_game/vorlin_mini05_bg_01.png"); }
