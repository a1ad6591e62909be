#include "minigames/minigame6/minigame_6_main.h"

void minigame_6_main::createBG() { addBackground("img/mini_game/vorlin_mini06_bg01.png"); }
