#include "hubs/counter_girl.h"

#include <cstdlib>

#include "engine/lwf/LWF.h"
#include "frame/Management.h"

bool counter_girl::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hand_up", kInstance, "breath");
    return true;
}

bool counter_girl::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (Management::sharedManagement()->isPopupOpen) return false;
    if (containsTouchLocation(touch)) {
        if (movie && movie->lwf) movie->lwf->playLabel(kInstance, "hand_up");
        if (lrand48() % 2 == 0) {
            long k = lrand48() % 5;
            playVoice("snd/girl/girl_%d_%d.mp3", int(k), languageIndex());
        } else {
            long k = lrand48() % 2;
            playVoice("snd/girl/girl_counter_%d_%d.mp3", int(k), languageIndex());
        }
    }
    return true;
}
