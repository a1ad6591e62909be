#include "hubs/building_cart.h"

#include "engine/audio/SimpleAudioEngine.h"

using namespace engine;

bool building_cart::createWithName(const char* path) { return initPicture(path); }

bool building_cart::onTouchBegan(Touch* touch, Event*) {
    if (!containsTouchLocation(touch)) return false;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    return true;
}

// The street layer sits at the origin, so the touch's screen location is the cart's place.
void building_cart::onTouchMoved(Touch* touch, Event*) { setPosition(touch->getLocation()); }
