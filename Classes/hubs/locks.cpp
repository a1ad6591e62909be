/*
 * Sets up the lock from a movie of the given size.
 */
#include "hubs/locks.h"

bool locks::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}
