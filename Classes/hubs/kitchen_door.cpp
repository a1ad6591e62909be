/*
 * Swings the door on a tap, telling taps from drags with the base class's counting, and borrows
 * the animation that the live kitchen_main holds.
 */
#include "hubs/kitchen_door.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "hubs/kitchen_main.h"

using namespace engine;

bool kitchen_door::createWithName(const char* path) {
    initPicture(path);
    isOpen = false;
    return true;
}

bool kitchen_door::onTouchBegan(Touch* touch, Event*) { return beginTap(touch); }

void kitchen_door::onTouchMoved(Touch*, Event*) { countMove(); }

void kitchen_door::onTouchEnded(Touch*, Event*) {
    if (!isTap()) return;
    kitchen_main* kitchen = kitchen_main::sharedkitchen_main();
    Animate* opening = kitchen ? kitchen->doorAnimation.get() : nullptr;
    isOpen = !isOpen;
    // Opening runs the one shared Animate, so a swing in progress must stop before it is run
    // again.
    stopAllActions();
    if (opening) runAction(isOpen ? static_cast<Action*>(opening) : opening->reverse());
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/door_open1.mp3");
}
