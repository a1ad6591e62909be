#include "hubs/kitchen_chef.h"

#include <cstdlib>

#include "engine/lwf/LWF.h"

bool kitchen_chef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool kitchen_chef::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch)) {
        if (movie && movie->lwf) movie->lwf->playLabel(kInstance, "hi");
        long c = lrand48() % 2;
        long k = lrand48() % 4;  // drawn after the pattern
        playVoice(c == 0 ? "snd/chef/chef_%d_%d.mp3" : "snd/chef/chef_kitchen_%d_%d.mp3", int(k), languageIndex());
    }
    return true;
}
