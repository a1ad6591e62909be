/*
 * Plays one of several siren voices at random when the truck is touched, and leaves its movement
 * alone.
 */
#include "hubs/building_firetruck.h"

#include <cstdlib>

#include "frame/Settings.h"


using namespace engine;

bool building_firetruck::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h, 1);
    return true;
}

bool building_firetruck::onTouchBegan(Touch* touch, Event*) {
    if (containsTouchLocation(touch)) {
        // The remainder 0..6 becomes a file number 1..7.
        const int n = int(lrand48() % kVoices) + 1;
        // the raw setting: the sirens come in all three languages
        playVoice("snd/building/run_%d_%d.mp3", n, Settings::getInt(Settings::language));
    }
    return false;
}
