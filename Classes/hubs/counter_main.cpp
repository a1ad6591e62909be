#include "hubs/counter_main.h"

void counter_main::createBG() { addBackground("img/counter/vorlin_counter_bg01.png"); }
