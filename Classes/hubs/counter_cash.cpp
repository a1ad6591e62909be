/*
 * Loads the cashier's movie and sets no label handlers.
 */
#include "hubs/counter_cash.h"

bool counter_cash::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}
