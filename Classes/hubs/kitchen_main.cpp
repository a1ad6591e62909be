#include "hubs/kitchen_main.h"

void kitchen_main::createBG() { addBackground("img/kitchen/vorlin_kitchen_bg01.png"); }
