/*
 * Loops the breathing label and answers a touch with the greeting label, which leads back to
 * breathing when done.
 */
#include "hubs/kitchen_suchef.h"

bool kitchen_suchef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool kitchen_suchef::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch)) {
        playLabel(kInstance, "hi");
        speakOneOf("snd/suchef/suchef_%d_%d.mp3", 4, "snd/suchef/suchef_kitchen_%d_%d.mp3", 4);
    }
    // Claimed even when the touch misses her.
    return true;
}
