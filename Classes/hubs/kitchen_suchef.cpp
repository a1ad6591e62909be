#include "hubs/kitchen_suchef.h"

#include <cstdlib>

#include "engine/lwf/LWF.h"

bool kitchen_suchef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool kitchen_suchef::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch)) {
        if (movie && movie->lwf) movie->lwf->playLabel(kInstance, "hi");
        long c = lrand48() % 2;
        long k = lrand48() % 4;  // drawn after the pattern
        playVoice(c == 0 ? "snd/suchef/suchef_%d_%d.mp3" : "snd/suchef/suchef_kitchen_%d_%d.mp3", int(k), languageIndex());
    }
    return true;
}
