/*
 * Plays a short pop at a tap: all the actions are started while the node is being created, so the
 * caller only has to place it and add it to a parent.
 */
#include "frame/touchEffect.h"

#include "engine/actions/Action.h"

using namespace engine;

touchEffect* touchEffect::gameWithName(const char* path) {
    auto* effect = new touchEffect();
    return engine::autoreleasedIf(effect, effect->createWithName(path));
}

bool touchEffect::createWithName(const char* path) {
    initWithFile(path ? path : "");
    setScale(0.2f);
    setOpacity(0);

    Sprite* ring = Sprite::create("img/btn/touch.png");
    const Size& s = getContentSize();
    ring->setPosition(s.width / 2, s.height / 2);
    addChild(ring);
    // The ring is a child, so its scale multiplies with the effect's own: at 0.7 inside 0.7 it
    // appears at 0.49 of its picture size. It starts 0.1 s later, which makes it trail behind the
    // pop.
    ring->setScale(0.3f);
    ring->setOpacity(0);
    ring->runAction(Sequence::create(DelayTime::create(0.1f),
                                     Spawn::create(FadeIn::create(0.35f), ScaleTo::create(0.35f, 0.7f)),
                                     FadeOut::create(0.1f), RemoveSelf::create()));

    runAction(Sequence::create(Spawn::create(FadeIn::create(0.35f), ScaleTo::create(0.35f, 0.7f)),
                               FadeOut::create(0.1f), RemoveSelf::create(true)));
    return true;
}
