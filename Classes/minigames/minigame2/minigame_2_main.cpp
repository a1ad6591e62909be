#include "minigames/minigame2/minigame_2_main.h"

#include "frame/Management.h"

void minigame_2_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(6); }

void minigame_2_main::createBG() { addBackground("img/mini_game/vorlin_mini02_bg01.png"); }
