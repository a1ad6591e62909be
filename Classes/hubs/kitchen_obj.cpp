/*
 * Builds a prop from a movie of the given size and claims each touch offered to it.
 */
#include "hubs/kitchen_obj.h"

bool kitchen_obj::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}

bool kitchen_obj::onTouchBegan(engine::Touch* touch, engine::Event*) {
    containsTouchLocation(touch);  // tested, and of no consequence
    return true;
}
