#include "minigames/minigame2/minigame_2_main.h"

void minigame_2_main::createBG() { addBackground("img/mini_game/vorlin_mini02_bg01.png"); }
