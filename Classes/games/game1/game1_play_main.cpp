#include "games/game1/game1_play_main.h"

void game1_play_main::createBG() { addBackground("img/game_01/vorlin_game01_bg02.png"); }
