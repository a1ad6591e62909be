#include "hubs/index_page.h"

void index_page::createBG() { addBackground("img/index/vorlin_index_bg01.png"); }
