/*
 * Runs the oven's repeating open-and-close cycle and turns a tap into a scene change.
 * createWithName() arms the first opening; openAni() then re-arms itself, borrowing the animation
 * from the live kitchen scene.
 */
#include "hubs/kitchen_oven.h"
#include "frame/SceneTable.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "frame/LoadingScene.h"
#include "hubs/kitchen_main.h"

using namespace engine;

bool kitchen_oven::createWithName(const char* path) {
    initPicture(path);
    runAction(Sequence::create(DelayTime::create(kCycle), CallFunc::create(this, &kitchen_oven::openAni)));
    return true;
}

void kitchen_oven::openAni() {
    kitchen_main* kitchen = kitchen_main::sharedkitchen_main();
    // Without a kitchen or its animation the cycle ends here, because the next round is queued
    // further down.
    if (!kitchen || !kitchen->ovenAnimation) return;
    Animate* opening = kitchen->ovenAnimation;
    runAction(Sequence::create(opening, DelayTime::create(kOpenFor), opening->reverse()));
    // Runs beside the sequence above, so the 4 s count from the start of this opening, not from
    // its close.
    runAction(Sequence::create(DelayTime::create(kCycle), CallFunc::create(this, &kitchen_oven::openAni)));
}

bool kitchen_oven::onTouchBegan(Touch* touch, Event*) { return beginTap(touch); }

void kitchen_oven::onTouchMoved(Touch*, Event*) { countMove(); }

void kitchen_oven::onTouchEnded(Touch*, Event*) {
    if (!isTap()) return;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/door2.mp3");
    startGame1();
}

void kitchen_oven::startGame1() { SceneTable::goTo("game1_main"); }
