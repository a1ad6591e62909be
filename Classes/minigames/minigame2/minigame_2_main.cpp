/*
 * Carries a food from the shelf over the board to the plate. setFood raises isFood, which makes
 * the shelf buttons ignore taps, and puts up one piece or four garlic cloves. Those actors call
 * addSlice as they are chopped; the finished piece, or the fourth garlic slice, sets off setPlate.
 * That sends the collected slices away, empties the list and books the reset of isFood.
 */
#include "minigames/minigame2/minigame_2_main.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "frame/Random.h"
#include "frame/Settings.h"
#include "minigames/minigame2/minigame_2_actors.h"

using namespace engine;

namespace {

struct ShelfButton {
    const char* picture;
    int food;
    float dx, dy;  // from the centre of the screen
    int z;
    const char* decoration;  // null: none
};

// Two pictures may stand for one food, as with 7 and 8. Every food but 7 also needs a row in
// kBoard and one in the chopping table of the actors: without them nothing could finish the food,
// and isFood would stay set.
const ShelfButton kShelf[] = {
    {"img/mini_game/vorlin_mini02_obj01.png", 1, -360, 250, 2, "img/mini_game/vorlin_mini02_obj01_5.png"},
    {"img/mini_game/vorlin_mini02_obj04.png", 4, 40, -280, 2, "img/mini_game/vorlin_mini02_obj04_3.png"},
    {"img/mini_game/vorlin_mini02_obj05.png", 5, 310, -300, 2, "img/mini_game/vorlin_mini02_obj05_3.png"},
    {"img/mini_game/vorlin_mini02_obj03.png", 3, -230, -300, 2, "img/mini_game/vorlin_mini02_obj03_3.png"},
    {"img/mini_game/vorlin_mini02_obj02.png", 2, -430, -90, 2, "img/mini_game/vorlin_mini02_obj02_back.png"},
    {"img/mini_game/vorlin_mini02_obj06.png", 7, -50, 260, 1, nullptr},
    {"img/mini_game/vorlin_mini02_obj07.png", 7, 110, 260, 1, nullptr},
    {"img/mini_game/vorlin_mini02_obj08.png", 8, 360, 10, 2, "img/mini_game/vorlin_mini02_obj08_3.png"},
    {"img/mini_game/vorlin_mini02_obj09.png", 8, 440, -80, 2, "img/mini_game/vorlin_mini02_obj09_2.png"},
};

struct BoardPicture {
    int food;
    const char* picture;
    float dx, dy;
};

// dx places the left edge of the picture, not its middle, because setFood anchors the piece at (0,
// 0.5).
const BoardPicture kBoard[] = {
    {1, "img/mini_game/vorlin_mini02_obj01_1.png", -130, -20}, {2, "img/mini_game/vorlin_mini02_obj02_side.png", -230, -20},
    {3, "img/mini_game/vorlin_mini02_obj03_side.png", -250, -10}, {4, "img/mini_game/vorlin_mini02_obj04_1.png", -120, -20},
    {5, "img/mini_game/vorlin_mini02_obj05_1.png", -180, -20}, {8, "img/mini_game/vorlin_mini02_obj08_1.png", -70, -20},
};

const Vec2 kCloves[4] = {{-100, 40}, {100, -60}, {80, 60}, {-70, -90}};

void play(const char* path) { SimpleAudioEngine::getInstance()->playEffect(path); }

FiniteTimeAction* pop() {
    return Sequence::create(ScaleTo::create(0.15f, 1.05f), ScaleTo::create(0.15f, 0.95f), ScaleTo::create(0.15f, 1.0f));
}

Action* delayThen(float delay, const std::function<void()>& fn) {
    return Sequence::create(DelayTime::create(delay), CallFunc::create(fn));
}

}  // namespace

void minigame_2_main::createBG() {
    const float w = size.width, h = size.height;
    if (Sprite* bg = Sprite::create("img/mini_game/vorlin_mini02_bg01.png")) {
        bg->setPosition(w / 2, h / 2);
        addChild(bg, 0);
    }
    for (const ShelfButton& b : kShelf) {
        Vec2 at(w / 2 + b.dx, h / 2 + b.dy);
        minigame_2_btn* btn = minigame_2_btn::gameWithName(b.picture);
        btn->setPosition(at);
        btn->foodType = b.food;
        addChild(btn, b.z);
        if (b.decoration) {
            if (Sprite* deco = Sprite::create(b.decoration)) {
                deco->setPosition(at);
                addChild(deco, 1);
            }
        }
    }
}

void minigame_2_main::setFood(int food) {
    const float w = size.width, h = size.height;
    isFood = true;
    currentFood = food;
    play("snd/sfx/mole.mp3");
    char name[64];
    if (Settings::getInt(Settings::language) == 1)
        std::snprintf(name, sizeof name, "snd/suchef/chop_obj_%d_%d.mp3", food, 1);
    else
        std::snprintf(name, sizeof name, "snd/suchef/minigame_food_%d_%d.mp3", food, 0);
    play(name);

    if (food == 7) {
        for (int i = 0; i < 4; ++i) {
            minigame_2_garlic* clove = minigame_2_garlic::gameWithName("img/mini_game/vorlin_mini02_obj07_1.png");
            clove->setPosition(w / 2 + kCloves[i].x, h / 2 + kCloves[i].y);
            clove->foodType = 7;
            clove->setScale(0);
            clove->setRotation(float(lrand48() % 360));
            addChild(clove, 5);
            // Cloves wait at scale 0 and pop up in turn: the last starts after 0.45 s and is at
            // its final size at 0.9 s. The three sounds below fall on the second to fourth cloves;
            // the first comes with the sound played at the top.
            clove->runAction(Sequence::create(DelayTime::create(0.15f * i), pop()));
        }
        for (float t : {0.15f, 0.3f, 0.45f}) runAction(delayThen(t, [this] { playPlateSound(); }));
        return;
    }
    for (const BoardPicture& b : kBoard) {
        if (b.food != food) continue;
        minigame_2_obj* piece = minigame_2_obj::gameWithName(b.picture);
        piece->setPosition(w / 2 + b.dx, h / 2 + b.dy);
        // With the left edge fixed, the piece shrinks from the right as cut() narrows it, and the
        // rest stays in place.
        piece->setAnchorPoint(Vec2(0, 0.5f));
        piece->foodType = food;
        addChild(piece, 5);
        if (food == 1) {
            // a part that falls off the board
            if (Sprite* part = Sprite::create("img/mini_game/vorlin_mini02_obj01_3.png")) {
                const Size& s = piece->getContentSize();
                part->setPosition(s.width / 2, s.height / 2);
                piece->addChild(part, 5);
                part->runAction(Sequence::create(
                    DelayTime::create(0.45f),
                    Spawn::create(RotateBy::create(0.45f, 175), MoveBy::create(0.45f, Vec2(0, -500))),
                    RemoveSelf::create()));
            }
        }
        piece->runAction(pop());
    }
}

void minigame_2_main::addSlice(const Vec2& position, int food) {
    char path[64];
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini02_obj0%d_2.png", food);
    Sprite* slice = Sprite::create(path);
    if (!slice) return;
    slice->setPosition(position);
    // The background is at z 0 too; the slice is drawn over it because it is added later, and
    // under the piece at z 5.
    addChild(slice, 0);
    if (food == 5 && lrand48() % 2 == 0) slice->setRotation(180);
    if (food == 7) {
        slice->setRotation(float(lrand48() % 360));
        // The fourth slice is not in the list yet. The 0.15 s of setPlateDelay lets it be added
        // below; calling setPlate directly here would leave it behind.
        if (++garlicCount == 4) setPlateDelay();
    }
    slices.emplace_back(slice);
}

void minigame_2_main::setPlateDelay() { runAction(delayThen(0.15f, [this] { setPlate(); })); }

void minigame_2_main::setPlate() {
    garlicCount = 0;
    const float step = currentFood == 5 ? 0.1f : 0.15f;
    const int x0 = int(size.width / 2 + 370), x1 = int(size.width / 2 + 490);
    const int y0 = int(size.height / 2 + 180), y1 = int(size.height / 2 + 330);
    for (size_t i = 0; i < slices.size(); ++i) {
        std::mt19937 twister = makeTwister();
        int x = std::uniform_int_distribution<int>(x0, x1)(twister);
        int y = std::uniform_int_distribution<int>(y0, y1)(twister);
        // Slice i sets out at i * step, so they jump one after another: of food 5's sixteen slices
        // the last leaves at 1.5 s and lands at 1.6 s.
        slices[i]->runAction(Sequence::create(DelayTime::create(step * float(i)), MoveTo::create(step, Vec2(float(x), float(y)))));
        runAction(delayThen(step * float(i), [this] { playPlateSound(); }));
    }
    // Only the list's references go; the sprites stay on screen as children of the layer, and the
    // next food starts with an empty list.
    slices.clear();
    // The wait is fixed, not worked out from the number of slices. Food 2's fifth slice leaves at
    // 0.6 s, when the shelf is already free again at 0.5 s; the emptied list keeps it apart from
    // the next food's slices.
    runAction(delayThen(currentFood == 5 ? 1.5f : 0.5f, [this] { resetisFood(); }));
}

void minigame_2_main::playPlateSound() { play("snd/sfx/pop_small.mp3"); }
