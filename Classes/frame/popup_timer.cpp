/*
 * Drops a picture board into the window and sets off a series of star bursts, each with a bang.
 * show() starts the first burst by timer, and playParticle() then schedules each following one
 * until kBursts is reached. The burst positions come from popup_result, so a change to its range
 * moves these bursts too.
 */
#include "frame/popup_timer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "frame/popup_result.h"

using namespace engine;

popup_timer* popup_timer::create() { return make<popup_timer>(); }

popup_timer::~popup_timer() { log("popup_timer::~popup_timer()"); }

bool popup_timer::init() {
    index = 0;
    return initPopup(true);
}

void popup_timer::show() {
    if (isShown() || isDismissed()) return;
    size = Director::getInstance()->getWinSize();
    burstCount = 0;
    panel = Sprite::create("img/btn/tesk_popup_bg.png");
    if (panel) {
        // Starts with its centre 500 above the window's top edge: at a height of 640 it falls from
        // y 1140 to 320.
        panel->setPosition(size.width / 2, size.height + 500);
        addChild(panel, 0);
        Size ps = panel->getContentSize();
        picture = Sprite::create("img/btn/03.png");
        if (picture) {
            picture->setPosition(ps.width / 2, ps.height / 2);
            panel->addChild(picture, 1);
        }
        dropIn(panel, Vec2(size.width / 2, size.height / 2));
    }
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/children.mp3");
    PopupLayer::show();
    // The bursts are timed on the popup itself, so they start only if the base class did show it.
    if (isShown())
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(this, &popup_timer::playParticle)));
}

void popup_timer::playParticle() {
    ++burstCount;
    Vec2 at = popup_result::burstPosition(size);
    // The count was raised above, so the last burst schedules no other. Burst n comes at about n x
    // 0.5 s.
    if (burstCount < kBursts)
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(this, &popup_timer::playParticle)));
    if (ParticleSystemQuad* stars = ParticleSystemQuad::create("particle/star_par.plist")) {
        stars->setAutoRemoveOnFinish(true);
        stars->setPosition(at);
        addChild(stars, 10);
    }
    char sound[40];
    // lrand48() is never negative, so the remainder is 0 or 1 and the file is fire_1.mp3 or
    // fire_2.mp3.
    snprintf(sound, sizeof sound, "snd/sfx/fire_%d.mp3", int(lrand48() % 2) + 1);
    SimpleAudioEngine::getInstance()->playEffect(sound);
}
