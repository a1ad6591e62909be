#include "games/game3/game3_intro3.h"

void game3_intro3::createBG() { addBackground("img/game_03/game03_s3_bg_03.png"); }
