#include "games/game4/game4_intro.h"

void game4_intro::createBG() { addBackground("img/game_04/vorlin_game04_bg00.png"); }
