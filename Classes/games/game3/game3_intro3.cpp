/*
 * Plays a short timed dialogue: createBG shows the movie, speaks the greeting at once and starts
 * three independent timers for the farmer, the thanks and the change of scene. Nothing waits for a
 * sound to finish, so the delays alone keep the voices apart.
 */
#include "games/game3/game3_intro3.h"

#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "games/game3/game3_voice.h"

using namespace engine;

void game3_intro3::createBG() {
    const float w = size.width;
    addBackground("img/game_03/game03_s3_bg_03.png");

    movie = LWFNode::create("lwf/game_03_op_s3/game_03_op_s3.lwf");
    movie->setPosition(w / 2 - 90, 460);
    addChild(movie, 1);

    game3::playEffectf("snd/waiter/waiter_game3_hello_%d.mp3", game3::languageIndex());

    // started together, so the delays count from the same moment
    runAction(Sequence::create(DelayTime::create(kFarmerAt), CallFunc::create(this, &game3_intro3::sayFamer)));
    runAction(Sequence::create(DelayTime::create(kThanksAt), CallFunc::create(this, &game3_intro3::saythanks)));
    // The farmer speaks at 3 s and the thanks follow at 7 s, which leaves them 2.5 s before the
    // scene changes.
    runAction(Sequence::create(DelayTime::create(kSceneTime), CallFunc::create(this, &game3_intro3::gotoGame)));
}

void game3_intro3::sayFamer() {
    const int n = int(lrand48() % 2);
    // the farmer speaks all three languages
    game3::playEffectf("snd/npc/farmer_%d_%d.mp3", n, game3::language());
    movie->lwf->playLabel("game04_bag", "toss");
}

void game3_intro3::saythanks() {
    game3::playEffectf("snd/waiter/waiter_game3_thanks_%d.mp3", game3::languageIndex());
}

void game3_intro3::gotoGame() { goTo("game3_main"); }
