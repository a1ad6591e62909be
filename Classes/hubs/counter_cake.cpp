/*
 * Loads the cake display's movie and sets no label handlers.
 */
#include "hubs/counter_cake.h"

bool counter_cake::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}
