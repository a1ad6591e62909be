#include "games/game1/game1_chef.h"

bool game1_chef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hand_breath", kInstance, "hand_breath");
    onLabelDone("hand_up", kInstance, "hand_breath");
    onLabelDone("hand_down", kInstance, "breath");
    return true;
}
