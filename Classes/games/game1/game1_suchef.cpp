/*
 * Builds the sous-chef from two movies, of which showWalking shows one at a time, and makes their
 * labels repeat.
 */
#include "games/game1/game1_suchef.h"

#include <string>

#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"

using namespace engine;

bool game1_suchef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h, 1);
    walkMovie = LWFNode::create(kWalkMovie);
    walkMovie->setPosition(0, float(h));
    addChild(walkMovie, 2);
    walkMovie->setVisible(false);
    // Without loaded movie data there is nothing to play or loop.
    if (LWF* walk = walkMovie->lwf) {
        walk->playLabel(kWalkInstance, "walk");
        walk->addEventHandler("walk_done", [walk](lwf::Movie*, lwf::Button*) { walk->playLabel(kWalkInstance, "walk"); });
    }
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("write", kInstance, "write");
    return true;
}

// Call only after createWithName, which creates walkMovie.
void game1_suchef::showWalking(bool walking) {
    if (movie) movie->setVisible(!walking);
    walkMovie->setVisible(walking);
}
