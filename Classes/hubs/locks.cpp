#include "hubs/locks.h"

#include "engine/lwf/LWF.h"

bool locks::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    return true;
}

void locks::play(const char* label) {
    if (movie && movie->lwf) movie->lwf->playLabel(kInstance, label);
}
