/*
 * Lets the chef breathe until a touch makes him greet and speak from one of two sets of lines;
 * touches that miss him are claimed too.
 */
#include "hubs/kitchen_chef.h"

bool kitchen_chef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hi", kInstance, "breath");
    return true;
}

bool kitchen_chef::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch)) {
        playLabel(kInstance, "hi");
        speakOneOf("snd/chef/chef_%d_%d.mp3", 4, "snd/chef/chef_kitchen_%d_%d.mp3", 4);
    }
    return true;
}
