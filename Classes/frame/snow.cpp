/*
 * Moves a flake down by a fixed step per frame until it leaves the screen; the factory starts the
 * updates, so a flake made through it needs no further call.
 */
#include "frame/snow.h"

snow* snow::gameWithName(const char* path, int w, int h) {
    snow* flake = build<snow>(path, w, h);
    if (flake) flake->scheduleUpdate();
    return flake;
}

bool snow::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}

void snow::update(float) {
    // The frame time is ignored, so the speed follows the frame rate: from y 700 it takes 400
    // updates to reach -100.
    float y = getPositionY() - kStep;
    setPositionY(y);
    if (y <= kBottom) {
        unscheduleUpdate();
        // This comes last because losing the parent may destroy the flake.
        removeFromParentAndCleanup(true);
    }
}
