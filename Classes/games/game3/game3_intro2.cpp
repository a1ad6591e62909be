#include "games/game3/game3_intro2.h"

void game3_intro2::createBG() { addBackground("img/game_03/game03_s3_bg_02.png"); }
