/*
 * Plays a one-picture pop that needs no care after being added to a parent: creation starts the
 * actions, and the last of them takes the node away.
 */
#include "frame/touchEffect2.h"

#include "engine/actions/Action.h"

using namespace engine;

touchEffect2* touchEffect2::gameWithName(const char* path) {
    auto* effect = new touchEffect2();
    return engine::autoreleasedIf(effect, effect->createWithName(path));
}

bool touchEffect2::createWithName(const char* path) {
    initWithFile(path ? path : "");
    setScale(0.2f);
    setOpacity(0);
    runAction(Sequence::create(Spawn::create(FadeIn::create(0.4f), ScaleTo::create(0.4f, 0.9f)),
                               FadeOut::create(0.05f), RemoveSelf::create(true)));
    return true;
}
