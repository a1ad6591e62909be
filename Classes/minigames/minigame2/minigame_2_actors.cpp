/*
 * Turns taps into chopping. A shelf button asks the scene to put up its food; the piece on the
 * board then crops itself tap by tap and has the scene add the slices, while a table decides which
 * tap finishes it. Garlic skips the table: a clove becomes one slice and the scene counts them.
 * The actors reach the scene through sharedminigame_2_main() and test it for null before use.
 */
#include "minigames/minigame2/minigame_2_actors.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "frame/Settings.h"
#include "minigames/minigame2/minigame_2_main.h"

using namespace engine;

namespace {

// How each food is chopped: the width a cut takes, the number of cuts before the finishing
// tap, where a slice lands right of the cut edge, and whether the finishing tap leaves one.
struct Chopping {
    int food;
    float cutWidth;
    int cuts;
    float sliceDx, sliceDy;
    bool finalSlice;
};

// Food 7 has no row because garlic has its own class. A food takes cuts + 1 taps: food 1 gets
// three cuts and a finishing tap that leaves a fourth slice, food 2 five cuts and a finishing tap
// that leaves none.
const Chopping kChopping[] = {
    {1, 50, 3, 60, 0, true},  {2, 60, 5, 40, 0, false}, {3, 60, 5, 40, 0, false},
    {4, 55, 2, 60, 5, true},  {5, 15, 15, 40, 10, true}, {8, 50, 1, 40, 0, true},
};

const Chopping* choppingOf(int food) {
    for (const Chopping& c : kChopping)
        if (c.food == food) return &c;
    return nullptr;
}

void play(const char* path) { SimpleAudioEngine::getInstance()->playEffect(path); }

void playChopVoice(int a, int b) {
    char path[64];
    std::snprintf(path, sizeof path, "snd/suchef/chop_%d_%d.mp3", a, b);
    play(path);
}

int language() { return Settings::getInt(Settings::language); }

// After `delay`, moves by `by` over `seconds`, then goes.
void slideAway(Node* n, float delay, float seconds, const Vec2& by) {
    n->runAction(Sequence::create(DelayTime::create(delay), MoveBy::create(seconds, by), RemoveSelf::create()));
}

}  // namespace

bool minigame_2_btn::onTouchBegan(Touch* touch, Event*) {
    minigame_2_main* scene = minigame_2_main::sharedminigame_2_main();
    if (scene && containsTouchLocationInContent(touch) && !scene->isFood) scene->setFood(foodType);
    return false;
}

bool minigame_2_obj::createWithName(const char* path) {
    initPicture(path);
    cutCount = 0;
    scheduleUpdate();
    return true;
}

bool minigame_2_obj::onTouchBegan(Touch* touch, Event*) {
    const Chopping* c = choppingOf(foodType);
    // once finished, what is left is only waiting to go: further taps do nothing
    if (!c || cutCount > c->cuts || !containsTouchLocationInContent(touch)) return false;
    // With food 4, the taps at cutCount 0 and 1 cut and the tap at 2 finishes, raising the count
    // to 3, which the test above refuses.
    if (cutCount < c->cuts) cut(c->cutWidth);
    else finish();
    return false;
}

// Needs a table row for foodType, since c is used unchecked; onTouchBegan has made sure of one.
// The same holds for finish().
void minigame_2_obj::cut(float width) {
    const Chopping* c = choppingOf(foodType);
    cutCount += 1;
    const Size& s = getContentSize();
    // never past the left edge of the picture
    setTextureRect(Rect(0, 0, std::max(0.0f, s.width - width), s.height));
    const Vec2& p = getPosition();
    // setFood anchors the piece at the middle of its left edge, so its position plus the cropped
    // width is the fresh cut edge.
    float right = p.x + getContentSize().width;
    if (minigame_2_main* scene = minigame_2_main::sharedminigame_2_main())
        scene->addSlice(Vec2(right + c->sliceDx, p.y + c->sliceDy), foodType);
    playSounds(false);
}

void minigame_2_obj::finish() {
    const Chopping* c = choppingOf(foodType);
    cutCount += 1;
    minigame_2_main* scene = minigame_2_main::sharedminigame_2_main();
    playSounds(true);
    if (!scene) return;
    if (!c->finalSlice) {
        scene->setPlate();
        removeFood();
        return;
    }
    const Vec2& p = getPosition();
    scene->addSlice(Vec2(p.x + getContentSize().width, p.y + c->sliceDy), foodType);
    scene->setPlateDelay();
    // Stays last: the piece may be destroyed here, so nothing of it can be used afterwards.
    removeFromParent();
}

void minigame_2_obj::playSounds(bool finishing) const {
    const int lang = language();
    switch (foodType) {
        case 2:
        case 3:
            if (finishing) {
                if (lang != 0) {
                    play("snd/suchef/chop.mp3");
                    play("snd/suchef/chop_0_0.mp3");
                }
                break;
            }
            [[fallthrough]];
        case 1:
        case 4:
            if (lang != 1) play("snd/suchef/chop.mp3");
            play("snd/sfx/chop.mp3");
            break;
        case 5:
            play("snd/sfx/chop.mp3");
            if (finishing) playChopVoice(6, lang == 1 ? 0 : 1);
            else if (cutCount == 3 || cutCount == 6) playChopVoice(4, 0);
            else if (cutCount == 9) playChopVoice(5, 0);
            break;
        case 8:
            play("snd/sfx/chop.mp3");
            // A cut is voiced except in language 1, the finishing tap except in language 0.
            if (lang != (finishing ? 0 : 1)) play("snd/suchef/chop.mp3");
            break;
        default:
            break;
    }
}

void minigame_2_obj::removeFood() { slideAway(this, 0.6f, 0.25f, Vec2(0, -500)); }

bool minigame_2_garlic::createWithName(const char* path) {
    initPicture(path);
    cutCount = 0;
    setSwallowTouches(true);
    scheduleUpdate();
    return true;
}

bool minigame_2_garlic::onTouchBegan(Touch* touch, Event*) {
    if (!containsTouchLocationInContent(touch)) return false;
    minigame_2_main* scene = minigame_2_main::sharedminigame_2_main();
    // addSlice counts the cloves and books the plating at the fourth, so the clove makes no such
    // call itself.
    if (scene) scene->addSlice(getPosition(), 7);
    play("snd/sfx/hit1.mp3");
    playChopVoice(2, 0);
    removeFromParent();
    return false;
}

void minigame_2_garlic::removeFood() { slideAway(this, 0.6f, 0.15f, Vec2(0, -500)); }
