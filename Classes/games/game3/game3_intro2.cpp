/*
 * Slides the truck movie in from the right while a separate timer, started first, leads to the
 * next scene without any input.
 */
#include "games/game3/game3_intro2.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/lwf/LWFNode.h"

using namespace engine;

void game3_intro2::createBG() {
    runAction(Sequence::create(DelayTime::create(kSceneTime), CallFunc::create(this, &game3_intro2::gotoNext)));
    addBackground("img/game_03/game03_s3_bg_02.png");

    const float w = size.width;
    movie = LWFNode::create("lwf/game_03_op_s2/game_03_op_s2.lwf");
    movie->setPosition(w / 2 - 310 + kDriveDistance, 630);
    addChild(movie, 1);
    // The drive covers 1200 in 3 s, so the truck stands still for the last second of the 4 s
    // scene.
    movie->runAction(MoveTo::create(kDriveTime, Vec2(w / 2 - 310, 630)));
}

bool game3_intro2::setup() {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/car_stop.mp3");
    return true;
}

void game3_intro2::gotoNext() { goTo("game3_intro3"); }
