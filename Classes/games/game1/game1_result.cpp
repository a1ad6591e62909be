#include "games/game1/game1_result.h"

void game1_result::createBG() { addBackground("img/game_01/vorlin_game01_bg00.png"); }
