#include "hubs/building_made.h"

#include "engine/lwf/LWF.h"

using namespace engine;

// No label is played here: the movie runs from its own start until the first touch.
bool building_made::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h, 1);
    onLabelDone("hi", kInstance, "breath");
    onLabelDone("breath", kInstance, "breath");
    return true;
}

bool building_made::onTouchBegan(Touch* touch, Event*) {
    if (containsTouchLocation(touch)) playLabel(kInstance, "hi");
    return true;
}
