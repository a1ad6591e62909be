/*
 * Swaps between two movies in one box: the boy's own, which waves and breathes, and a mirrored
 * moonwalk that stays hidden until needed. A touch picks one of the two acts at random; moonwalk()
 * sets isMoonwalking and shows the second movie, and resetAni() undoes both on a timer.
 */
#include "hubs/building_boy.h"

#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"

using namespace engine;

bool building_boy::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h, 1);
    isMoonwalking = false;
    moonwalkMovie = LWFNode::create(kMoonMovie);
    moonwalkMovie->setPosition(100, float(h) + 3);
    moonwalkMovie->setScale(0.49f);
    addChild(moonwalkMovie, 2);
    moonwalkMovie->setVisible(false);
    playLabel(kInstance, "breath");
    // the hidden moonwalk keeps looping all the time
    if (moonwalkMovie->lwf) moonwalkMovie->lwf->playLabel(kMoonInstance, "moonwalk");
    // The negative x scale mirrors the moonwalk movie and replaces the plain scale set earlier.
    moonwalkMovie->setScale(-0.49f, 0.49f);
    onLabelDone("hi", kInstance, "breath");
    onLabelDone("breath", kInstance, "breath");
    if (LWF* lwf = moonwalkMovie->lwf)
        lwf->addEventHandler("moonwalk_done",
                             [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel(kMoonInstance, "moonwalk"); });
    return true;
}

bool building_boy::onTouchBegan(Touch* touch, Event*) {
    if (!containsTouchLocation(touch)) return true;
    if (isMoonwalking) return false;
    if (lrand48() % 2 == 1) wave();
    else moonwalk();
    return true;
}

void building_boy::wave() {
    playLabel(kInstance, "hi");
    playVoice("snd/building/pemo_1_0.mp3");
}

void building_boy::moonwalk() {
    isMoonwalking = true;
    moonwalkMovie->setVisible(true);
    movie->setVisible(false);
    // The whole box moves, flips, returns and flips back. The callbacks write absolute scales, so
    // any other scale given to the boy would be lost after a walk.
    runAction(Sequence::create(MoveBy::create(kWalkTime, Vec2(kWalk, 0)),
                               CallFunc::create([this]() { setScale(-1, 1); }),
                               MoveBy::create(kWalkTime, Vec2(-kWalk, 0)),
                               CallFunc::create([this]() { setScale(1, 1); })));
    // Runs beside the walk rather than at its end, so kMoonwalkTime must stay twice kWalkTime (2 *
    // 3 = 6 s) for the movies to swap back just as he arrives.
    runAction(Sequence::create(DelayTime::create(kMoonwalkTime), CallFunc::create(this, &building_boy::resetAni)));
    playVoice("snd/building/pemo_2_0.mp3");
}

void building_boy::resetAni() {
    isMoonwalking = false;
    moonwalkMovie->setVisible(false);
    movie->setVisible(true);
}
