#include "hubs/counter_boy.h"

#include <cstdlib>

#include "engine/lwf/LWF.h"
#include "frame/Management.h"

bool counter_boy::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool counter_boy::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (Management::sharedManagement()->isPopupOpen) return false;
    if (containsTouchLocation(touch)) {
        if (movie && movie->lwf) movie->lwf->playLabel(kInstance, "hi");
        long c = lrand48() % 2;
        long k = lrand48() % 4;  // drawn after the pattern
        playVoice(c == 1 ? "snd/counter/counter_boy_%d_%d.mp3" : "snd/waiter/waiter_%d_%d.mp3", int(k), languageIndex());
    }
    return true;
}
