/*
 * Turns a tap on the moving truck into a way to another scene: the truck halts, a sound plays and
 * a delayed moveGame() makes the change. isStopped is not cleared after that, so further taps
 * start nothing.
 */
#include "hubs/building_car.h"
#include "frame/SceneTable.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "frame/LoadingScene.h"

using namespace engine;

bool building_car::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h, 1);
    isStopped = false;
    return true;
}

bool building_car::onTouchBegan(Touch* touch, Event*) {
    if (containsTouchLocation(touch) && !isStopped) {
        isStopped = true;
        // halts where it is; its removal at the end of the crossing goes too
        stopAllActions();
        unscheduleAllCallbacks();
        SimpleAudioEngine::getInstance()->playEffect("snd/sfx/car_stop.mp3");
        // Must come after stopAllActions(), which would otherwise cancel this delay too.
        runAction(Sequence::create(DelayTime::create(kStopTime), CallFunc::create(this, &building_car::moveGame)));
    }
    return true;
}

void building_car::moveGame() { SceneTable::goTo("game3_intro"); }
