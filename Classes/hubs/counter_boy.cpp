/*
 * Sets up the boy's movie so that both labels lead back into "breath", and answers a touch on him
 * with "hi" and a voice.
 */
#include "hubs/counter_boy.h"

#include "frame/Management.h"

bool counter_boy::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool counter_boy::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (Management::isPopupOpen()) return false;
    if (containsTouchLocation(touch)) {
        playLabel(kInstance, "hi");
        speakOneOf("snd/waiter/waiter_%d_%d.mp3", 4, "snd/counter/counter_boy_%d_%d.mp3", 4);
    }
    // A touch beside him is claimed too.
    return true;
}
