#include "games/game1/game1_main.h"

void game1_main::createBG() { addBackground("img/game_01/vorlin_game01_bg00.png"); }
