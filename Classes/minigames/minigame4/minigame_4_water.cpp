/*
 * Builds the tap with isFlowing at 0 and gives its "pour_done" event an empty handler.
 */
#include "minigames/minigame4/minigame_4_water.h"

#include "engine/lwf/LWF.h"

bool minigame_4_water::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    isFlowing = 0;
    if (movie && movie->lwf) movie->lwf->addEventHandler("pour_done", [](engine::lwf::Movie*, engine::lwf::Button*) {});
    return true;
}
