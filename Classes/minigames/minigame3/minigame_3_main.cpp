/*
 * Runs a plate-washing loop. createPlate slides a plate in and checkClear looks at isClean every
 * 3.2 s; once it is set, setShine puts a clean picture in the plate's place, sends that off to the
 * right and books both addPlate, for the stack, and the next createPlate. Each round is booked by
 * the one before, so a single chain of checks runs at a time. level sets how many music stems
 * sound together.
 */
#include "minigames/minigame3/minigame_3_main.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/node/ClippingNode.h"
#include "frame/ActorSprite.h"
#include "minigames/minigame3/minigame_3_obj.h"

using namespace engine;

namespace {

const char* const kPlate = "img/mini_game/vorlin_mini03_obj01.png";
const char* const kPlateBack = "img/mini_game/vorlin_mini03_obj01_1.png";

void play(const char* path) { SimpleAudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f); }

// The plate's back picture, behind the plate at its centre.
void addPlateBack(Sprite* plate) {
    if (Sprite* back = Sprite::create(kPlateBack)) {
        const Size& s = plate->getContentSize();
        back->setPosition(s.width / 2, s.height / 2);
        plate->addChild(back, -1);
    }
}

}  // namespace

void minigame_3_main::startOwnMusic() { SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }

void minigame_3_main::createBG() {
    const float w = size.width, h = size.height;
    addBackground("img/mini_game/vorlin_mini03_bg01.png");
    water = LWFNode::create("lwf/vorlin_mini_game03_water/vorlin_mini_game03_water.lwf");
    water->setPosition(w / 2 - 415, h / 2 + 80);
    addChild(water, 1);
    after(1.0f, &minigame_3_main::createPlate);
}

bool minigame_3_main::setup() {
    stackCount = 0;
    return MinigameLayer::setup();
}

void minigame_3_main::releaseRetained() {
    plate = nullptr;
    water = nullptr;
    stack.clear();
}

void minigame_3_main::playStems() const {
    static const char* const kStems[] = {"snd/instru/i1.mp3", "snd/instru/i2.mp3", "snd/instru/i3.mp3"};
    // Level 1 plays the first stem alone, level 3 all three together; i < 3 keeps the index inside
    // the array should level be higher.
    for (int i = 0; i < level && i < 3; ++i) play(kStems[i]);
}

void minigame_3_main::createPlate() {
    const float w = size.width, h = size.height;
    // Cleared before the first check, or the value left by the last plate would finish this one at
    // once.
    isClean = false;
    playStems();
    plate = minigame_3_obj::gameWithName(kPlate, 552, 552);
    plate->setPosition(-800, h / 2);
    addChild(plate, 11);
    addPlateBack(plate);
    plate->runAction(Sequence::create(MoveTo::create(0.8f, Vec2(w / 2 + 10, h / 2)),
                                      MoveTo::create(0.15f, Vec2(w / 2, h / 2))));
    after(3.2f, &minigame_3_main::checkClear);
}

void minigame_3_main::checkClear() {
    if (!isClean) {
        playStems();
        // Checks come at a fixed beat, with the stems started anew each time: a plate cleaned 4 s
        // after createPlate is noticed at 6.4 s.
        after(3.2f, &minigame_3_main::checkClear);
        return;
    }
    if (plate) {
        plate->removeFromParent();
        plate = nullptr;
    }
    setShine();
    // Goes 1, 2, 3 and back to 1. The createPlate booked by setShine runs 2 s later, so it plays
    // the new level.
    level = level % 3 + 1;
}

void minigame_3_main::setShine() {
    const float w = size.width, h = size.height;
    play("snd/instru/d1.mp3");

    Sprite* clean = Sprite::create(kPlate);
    clean->setPosition(w / 2, h / 2);
    addChild(clean, 11);
    addPlateBack(clean);
    const Size ps = clean->getContentSize();
    const float pw = ps.width;

    const int f = int(lrand48() % 5) + 1;
    const int k = ActorSprite::languageIndex();
    char voice[64];
    if (f == 5) std::snprintf(voice, sizeof voice, "snd/suchef/suchef_minigame3_%d_%d.mp3", 3, k);
    else if (f == 1) std::snprintf(voice, sizeof voice, "snd/suchef/suchef_minigame3_%d_%d.mp3", int(lrand48() % 2) + 1, k);
    else std::snprintf(voice, sizeof voice, "snd/suchef/suchef_%d_%d.mp3", int(lrand48() % 2) + 1, k);
    play(voice);

    char facePath[64];
    std::snprintf(facePath, sizeof facePath, "img/mini_game/vorlin_mini03_face_%d.png", f);
    if (Sprite* face = Sprite::create(facePath)) {
        face->setPosition(ps.width / 2, ps.height / 2);
        face->setScale(0.95f);
        face->setOpacity(0);
        clean->addChild(face, 11);
        face->runAction(Sequence::create(FadeTo::create(0.2f, 140), FadeOut::create(1.0f)));
    }

    // A light stripe crossing the plate, shown only where the plate picture is opaque.
    Sprite* shine = Sprite::create("img/mini_game/vorlin_mini03_obj06.png");
    shine->setPosition(pw - 200, -200);
    // The clean plate is the stencil as well as a child of the layer. The clip sits at (0, 0), so
    // the stencil's position means the same place inside it, and the stripe's path is in layer
    // coordinates too.
    ClippingNode* clip = ClippingNode::create(clean);
    clip->setPosition(0, 0);
    clip->setAlphaThreshold(0.05f);
    clip->setContentSize(ps);
    clip->addChild(shine, 12);
    addChild(clip, 20);
    shine->runAction(Sequence::create(MoveTo::create(0, Vec2(pw + 300, 0)), MoveTo::create(2.0f, Vec2(300 - pw, 1000))));
    // once the stripe has crossed, the clip goes: a stencil drawn every frame for nothing
    clip->runAction(Sequence::create(DelayTime::create(2.0f), RemoveSelf::create()));

    clean->runAction(Sequence::create(DelayTime::create(1.0f), MoveBy::create(0.2f, Vec2(800, 0)), RemoveSelf::create()));
    // The clean plate has left by 1.2 s, its stack picture appears at 1.5 s and the next plate
    // enters at 2 s.
    after(2.0f, &minigame_3_main::createPlate);
    after(1.5f, &minigame_3_main::addPlate);
}

void minigame_3_main::addPlate() {
    const float w = size.width, h = size.height;
    play("snd/instru/d2.mp3");
    Sprite* s = Sprite::create("img/mini_game/vorlin_mini03_obj12.png");
    // Each plate appears 50 above its place and drops: the first rests at h / 2 + 120, the fifth,
    // with stackCount 4, at h / 2 + 200.
    s->setPosition(w / 2 + 250, h / 2 + 120 + 20 * float(stackCount) + 50);
    addChild(s, 1);
    s->runAction(MoveBy::create(0.15f, Vec2(0, -50)));
    stackCount += 1;
    stack.push_back(s);
    if (stackCount == 5) {
        stackCount = 0;
        // Leaves time for the fifth plate's 0.15 s drop. The next addPlate is over 5 s away, so
        // the old stack has slid off before it.
        after(0.3f, &minigame_3_main::resetPlate);
    }
}

void minigame_3_main::resetPlate() {
    resetPlateSound();
    for (Sprite* s : stack) s->runAction(Sequence::create(MoveBy::create(0.65f, Vec2(900, 0)), RemoveSelf::create()));
    // The sprites slide on as children of the layer and remove themselves; the emptied list is
    // ready for the next five.
    stack.clear();
}

void minigame_3_main::resetPlateSound() { play("snd/instru/d2.mp3"); }
