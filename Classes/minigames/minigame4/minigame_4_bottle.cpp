/*
 * Drives one bottle by polling the scene in its per-frame update: the belt flag starts its steps,
 * and its x decides whether it is at the tap or the cap station. Touches only set isPouring and
 * pourState; the update does the filling and opens the scene's tap, which closes when the finger
 * lifts or the belt starts. The level is kept as the water sprite's vertical scale and turned into
 * num as the bottle leaves the tap.
 */
#include "minigames/minigame4/minigame_4_bottle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "frame/Pictures.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame4/minigame_4_water.h"

using namespace engine;

namespace {

const Color3B kInk(51, 98, 130);

void play(const char* path) { SimpleAudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f); }

void pulse(Node* n) {
    if (n) n->runAction(Sequence::create(ScaleTo::create(0.15f, 1.1f), ScaleTo::create(0.15f, 1.0f)));
}

}  // namespace

bool minigame_4_bottle::createWithName(const char* path) {
    initPicture(path);
    num = 0;
    pourState = 0;
    waterColor = int(lrand48() % 4) + 1;
    const Size& cs = getContentSize();
    char water[64];
    std::snprintf(water, sizeof water, "img/mini_game/vorlin_mini04_water_%d.png", waterColor);
    waterSprite = addPicture(this, water, Vec2(cs.width / 2, 10), -1);
    // Anchored at its bottom edge with no height, the water grows upwards as its scale rises.
    waterSprite->setAnchorPoint(Vec2(0.5f, 0));
    waterSprite->setScale(1, 0);
    addPicture(this, "img/mini_game/vorlin_mini04_obj01.png", Vec2(cs.width / 2, cs.height / 2), -2);
    capSprite = addPicture(this, "img/mini_game/vorlin_mini04_obj03.png", Vec2(cs.width / 2, 840), 1);
    scheduleUpdate();
    isPouring = false;
    return true;
}

Label* minigame_4_bottle::addLabel(float fontSize, float y) {
    Label* l = Label::createWithSystemFont("0", "Arial", fontSize);
    l->setColor(kInk);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(getContentSize().width / 2, y);
    addChild(l, 10);
    return l;
}

// Leaving the tap: the tenths poured over ten.
void minigame_4_bottle::showTenths() {
    const float s = waterSprite->getScaleY();
    play("snd/instru/d1.mp3");
    if (s >= 1) {
        num = 10;
        char voice[64];
        std::snprintf(voice, sizeof voice, "snd/suchef/suchef_%d_%d.mp3", 2, languageIndex());
        play(voice);
    } else {
        // Cuts down to whole tenths, but a trace of water still counts as one: 0.57 gives 5 and
        // 0.05 gives 1.
        num = std::max(1, int(s * 10.0f));
        log("r [%d]", num);
    }
    const float ch = getContentSize().height;
    numLabel = addLabel(110, ch / 2 + 35);
    numLabel->setString(std::to_string(num));
    barSprite = addPicture(this, "img/mini_game/vorlin_mini04_obj14.png", Vec2(getContentSize().width / 2, ch / 2 - 25), 10);
    denLabel = addLabel(110, ch / 2 - 95);
    denLabel->setString("10");
    pulse(numLabel);
    pulse(barSprite);
    pulse(denLabel);
}

void minigame_4_bottle::update(float) {
    minigame_4_main* scene = minigame_4_main::sharedminigame_4_main();
    if (!scene) return;
    const float x = getPositionX();
    if (x > visibleSize.width + 300) {
        stopAllActions();
        removeFromParentAndCleanup(true);
        return;
    }
    minigame_4_water* tap = scene->tap;

    // the belt runs: one step, measured as it leaves the tap
    if (scene->isSpinning == 1 && getNumberOfRunningActions() == 0) {
        // The move lasts as long as the belt run, and the running-action check keeps it from
        // starting again every frame. x was read before the step, so the tap test below still sees
        // the resting place.
        runAction(MoveBy::create(2.0f, Vec2(400, 0)));
        if (scene->atTap(x)) {
            const float s = waterSprite->getScaleY();
            log("water[%f]", s);
            if (s > 0) showTenths();
        }
        scene->closeTap();
    }

    // the cap station: once per bottle, its cap drops
    if (scene->atCap(x) && capSprite->getPositionY() > visibleSize.height && capSprite->getNumberOfRunningActions() == 0) {
        // The cap's height tells whether it has dropped: it goes from 840 to 840 - 510 + 10 = 340,
        // which works for a visible height from 340 to just under 840. An empty bottle has no
        // labels to reduce.
        if (num > 0) runAction(Sequence::create(DelayTime::create(0.15f), CallFunc::create(this, &minigame_4_bottle::setNum)));
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create(this, &minigame_4_bottle::playChop)));
        capSprite->runAction(Sequence::create(MoveBy::create(0.15f, Vec2(0, -510)), MoveBy::create(0.15f, Vec2(0, 10))));
    }

    // pouring while the finger is down and the bottle rests under the tap
    const float s = waterSprite->getScaleY();
    // A full bottle stops rising here, but the tap runs on until the finger lifts or the belt
    // starts.
    if (pourState == 100 || s >= 1) return;
    if (isPouring && scene->atTap(x) && getNumberOfRunningActions() == 0) {
        if (tap && tap->isFlowing == 0) {
            scene->createWaterLine(waterColor);
            tap->isFlowing = 1;
            tap->playLabel(minigame_4_water::kInstance, "out");
        }
        // At 0.012 a frame an empty bottle is full after 84 frames, with a scale of about 1.008.
        waterSprite->setScale(1, float(double(s) + 0.012));
    }
}

// Each bottle gets a single pour, as pourState stays at 100 once it has ended. The touch's own
// position is not looked at, only the bottle's.
bool minigame_4_bottle::onTouchBegan(Touch*, Event*) {
    if (pourState != 0) return false;
    minigame_4_main* scene = minigame_4_main::sharedminigame_4_main();
    if (!scene || isPouring || !scene->atTap(getPositionX())) return false;
    isPouring = true;
    return true;
}

void minigame_4_bottle::onTouchEnded(Touch*, Event*) {
    isPouring = false;
    pourState = 100;
    if (minigame_4_main* scene = minigame_4_main::sharedminigame_4_main()) scene->closeTap();
}

void minigame_4_bottle::setNum() {
    if (num < 1) return;
    if (num > 9) {
        for (Node* n : {static_cast<Node*>(numLabel), static_cast<Node*>(denLabel), static_cast<Node*>(barSprite)})
            if (n) n->removeFromParentAndCleanup(true);
        // These children are gone, so their pointers are cleared; numLabel is replaced at once.
        denLabel = nullptr;
        barSprite = nullptr;
        const float ch = getContentSize().height;
        numLabel = addLabel(180, ch / 2 - 30);
        numLabel->setString("1");
        pulse(numLabel);
        return;
    }
    log("minigame_4_bottle::setNum [%d]", num);
    struct Reduced {
        int num;
        const char *top, *bottom;
    };
    // Only tenths that share a factor with ten are listed: 6 becomes 3/5, while 1, 3, 7 and 9 keep
    // their labels.
    static const Reduced kReduced[] = {{2, "1", "5"}, {4, "2", "5"}, {5, "1", "2"}, {6, "3", "5"}, {8, "4", "5"}};
    for (const Reduced& r : kReduced) {
        if (r.num != num) continue;
        if (numLabel) numLabel->setString(r.top);
        if (denLabel) denLabel->setString(r.bottom);
    }
    pulse(numLabel);
    pulse(barSprite);
    pulse(denLabel);
}

void minigame_4_bottle::playChop() { play("snd/instru/d2.mp3"); }
