#include "games/game2/game2_intro.h"

void game2_intro::createBG() { addBackground("img/game_02/vorlin_game02_bg_1.png"); }
