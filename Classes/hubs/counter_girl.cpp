/*
 * Sets up the cook's movie so that both labels lead back into "breath", and answers a touch on her
 * with "hand_up" and a voice.
 */
#include "hubs/counter_girl.h"

#include "frame/Management.h"

bool counter_girl::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hand_up", kInstance, "breath");
    return true;
}

bool counter_girl::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (Management::isPopupOpen()) return false;
    if (containsTouchLocation(touch)) {
        playLabel(kInstance, "hand_up");
        speakOneOf("snd/girl/girl_%d_%d.mp3", 5, "snd/girl/girl_counter_%d_%d.mp3", 2);
    }
    // A touch beside her is claimed too.
    return true;
}
