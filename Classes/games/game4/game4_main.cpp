/*
 * Lets the player compose a cake from four kinds of part, each chosen by stepping through numbered
 * pictures. A kind is also the index of its tab, its caption and its row in the tables, and
 * value() and cakeSprite() lead from it to the members, so one step() serves all four. createBG
 * draws random starting values and makes the sprites, then setup adds the tabs and arrows. A tap
 * selects a tab and the arrows change that tab's value. callbackcomplete hands the four values to
 * Management and leaves for the next scene.
 */
#include "games/game4/game4_main.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/texture/Texture2D.h"
#include "frame/Analytics.h"
#include "frame/Management.h"
#include "frame/Settings.h"
#include "frame/Pictures.h"

using namespace engine;

namespace {

struct KindInfo {
    // Values run from 1 to count, with no gaps: step() wraps inside that range and the picture
    // patterns are filled with it.
    int count;
    const char* cake;     // printf pattern of the value
    const char* caption;  // printf pattern of the value, without ".png"
    int z;
};

// Indexed by Kind, so the rows must keep the order of the enum. The z values stack the cake from
// the base (5) through cream (6) and top (7) to point (8).
const KindInfo kKindInfo[game4_main::kKinds] = {
    {5, "img/game_04/vorlin_game04_point_0%d.png", "img/game_04/txt/top_%d", 8},
    {14, "img/game_04/vorlin_game04_cream_%02d.png", "img/game_04/txt/frosting_%d", 6},
    {5, "img/game_04/vorlin_game04_base_0%d.png", "img/game_04/txt/cake_%d", 5},
    {21, "img/game_04/vorlin_game04_top_%02d.png", "img/game_04/txt/springkle_%d", 7},
};

// The pastry cook's comments: a row speaks when the step lands on its value and a fresh
// lrand48() % mod equals rem (mod 0: that arrow never comments).
struct Comment {
    game4_main::Kind kind;
    int value;
    // Mod 3 with rem 1 speaks on about one landing in three. A rem must be below its mod, or the
    // row stays silent.
    int leftMod, leftRem;
    int rightMod, rightRem;
    const char* voice;
};

// comment() stops at the first row for a kind and value, so a second row for the same pair would
// never be heard.
const Comment kComments[] = {
    {game4_main::Point, 1, 5, 1, 5, 1, "snd/girl/girl_deco_0_%d.mp3"},
    {game4_main::Point, 2, 3, 1, 3, 1, "snd/girl/girl_deco_2_%d.mp3"},
    {game4_main::Cream, 9, 3, 0, 3, 1, "snd/girl/girl_deco_1_%d.mp3"},
    {game4_main::Cream, 13, 3, 1, 3, 1, "snd/girl/girl_deco_3_%d.mp3"},
    {game4_main::Cream, 5, 3, 1, 3, 1, "snd/girl/girl_deco_3_%d.mp3"},
    {game4_main::Top, 5, 3, 1, 4, 1, "snd/girl/girl_deco_4_%d.mp3"},
    {game4_main::Top, 15, 4, 1, 4, 1, "snd/girl/girl_deco_0_%d.mp3"},
    {game4_main::Top, 14, 3, 1, 0, 0, "snd/girl/girl_deco_3_%d.mp3"},
};

// Plain picture first, selected one second, both as stems because worded() adds the ending.
const char* const kTabPictures[game4_main::kKinds][2] = {
    {"img/game_04/vorlin_game04_bt01_1", "img/game_04/vorlin_game04_bt01_2"},
    {"img/game_04/vorlin_game04_bt02_1", "img/game_04/vorlin_game04_bt02_2"},
    {"img/game_04/vorlin_game04_bt03_1", "img/game_04/vorlin_game04_bt03_2"},
    {"img/game_04/vorlin_game04_bt04_1", "img/game_04/vorlin_game04_bt04_2"},
};

int language() { return Settings::getInt(Settings::language); }

// Pictures with words: the "_2" form for Chinese.
std::string worded(const std::string& stem) { return stem + (language() == 2 ? "_2.png" : ".png"); }

// pattern must take exactly one int. The cream pattern with 7 gives "..._cream_07.png"; results
// over 95 characters are cut.
std::string format(const char* pattern, int value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

// Another picture for the same sprite, through the texture cache; the sprite keeps its place.
void setPicture(Sprite* sprite, const std::string& path) {
    sprite->setTexture(path);
    if (Texture2D* t = sprite->getTexture()) {
        const Size whole = t->getContentSize();
        // The new picture may differ in size from the old one, so the visible rectangle is reset
        // to the whole texture.
        sprite->setTextureRect(Rect(0, 0, whole.width, whole.height));
    }
}

}  // namespace

int game4_main::count(Kind kind) { return kKindInfo[kind].count; }

std::string game4_main::cakePicture(Kind kind, int value) { return format(kKindInfo[kind].cake, value); }

// Point 3 gives "img/game_04/txt/top_3_2.png" when the language is 2 and
// "img/game_04/txt/top_3.png" otherwise.
std::string game4_main::captionPicture(Kind kind, int value) { return worded(format(kKindInfo[kind].caption, value)); }

// Some places depend on the value as well as the kind. On a 960 x 640 area cream 4 stands at (470,
// 330), but cream 10 at (480, 340).
Vec2 game4_main::cakePlace(Kind kind, int value, const Size& visible) {
    const float w = visible.width, h = visible.height;
    switch (kind) {
        case Point: return Vec2(w / 2, h / 2 + 105);
        case Cream:
            if (value <= 9) return Vec2(w / 2 - 10, h / 2 + 10);
            return Vec2(w / 2, value == 10 ? h / 2 + 20 : h / 2 + 10);
        case Base: return Vec2(w / 2, h / 2 - 120);
        case Top: return Vec2(w / 2, value <= 3 ? h / 2 - 15 : h / 2 - 40);
    }
    return Vec2();
}

int game4_main::cakeZ(Kind kind) { return kKindInfo[kind].z; }

// Returns the member itself, so createBG and step() change the choice by assigning through the
// reference.
int& game4_main::value(Kind kind) {
    switch (kind) {
        case Point: return pointIdx;
        case Cream: return creamIdx;
        case Base: return baseIdx;
        case Top: break;
    }
    return topIdx;
}

// A reference to the pointer, so that a replaced sprite is stored back in its member.
Sprite*& game4_main::cakeSprite(Kind kind) {
    switch (kind) {
        case Point: return pointSprite;
        case Cream: return creamSprite;
        case Base: return baseSprite;
        case Top: break;
    }
    return topSprite;
}

void game4_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(analytics::game<4>()); }

void game4_main::createBG() {
    addPicture(this, "img/game_04/vorlin_game04_bg01.png", Vec2(size.width / 2, size.height / 2), 0);
    for (int k = 0; k < kKinds; ++k) {
        const Kind kind = Kind(k);
        int& v = value(kind);
        // For the cream, lrand48() % 14 gives 0..13, and adding 1 makes it 1..14.
        v = int(lrand48() % count(kind)) + 1;
        cakeSprite(kind) = addPicture(this, cakePicture(kind, v), cakePlace(kind, v, size), cakeZ(kind));
        tabLabel[k] = addPicture(this, captionPicture(kind, v), Vec2(size.width / 2, 50), 2);
        // Shows the same tab that setup() selects with tabIndex 0.
        tabLabel[k]->setVisible(k == Point);
    }
}

bool game4_main::setup() {
    const float w = size.width, h = size.height;
    // the back button is the skeleton's, added right after createBG
    addMenuButton(this, "img/btn/vorlin_ui_go.png", Vec2(w - 50, h - 50), 10, &game4_main::callbackcomplete);
    tabIndex = 0;
    for (int k = 0; k < kKinds; ++k) {
        // The tabs stand at w/2 - 300, - 100, + 100 and + 300.
        const Vec2 place(w / 2 - 300 + 200 * k, h - 90);
        tabButton[k] = addPicture(this, worded(kTabPictures[k][0]), place, 5);
        // Lies over the plain tab at the same place, so selecting a tab needs only a change of
        // visibility.
        tabSelected[k] = addPicture(this, worded(kTabPictures[k][1]), place, 6);
        tabSelected[k]->setVisible(k == tabIndex);
    }
    addImageButton(this, "img/btn/vorlin_his_obj_01.png", Vec2(100, h / 2), 10, [this](Ref* s) { callbackLeft(s); })
        ->setScale(1.5f);
    addImageButton(this, "img/btn/vorlin_his_obj_02.png", Vec2(w - 100, h / 2), 10, [this](Ref* s) { callbackRight(s); })
        ->setScale(1.5f);
    return true;
}

void game4_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    // Only the first touch of the batch counts, converted to the layer's coordinates to compare
    // with the tabs' boxes.
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    for (int k = 0; k < kKinds; ++k) {
        // The current tab is skipped, so tapping it again neither clicks nor changes anything.
        if (k != tabIndex && tabButton[k]->getBoundingBox().containsPoint(p)) {
            selectTab(k);
            return;
        }
    }
}

void game4_main::selectTab(int tab) {
    playClick();
    tabIndex = tab;
    for (int k = 0; k < kKinds; ++k) {
        tabSelected[k]->setVisible(k == tab);
        tabLabel[k]->setVisible(k == tab);
    }
}

void game4_main::callbackLeft(Ref*) { step(true); }

void game4_main::callbackRight(Ref*) { step(false); }

void game4_main::resetiaAni() { isAnimating = false; }

// Moves the selected kind one value on and animates the change. Presses are ignored until
// resetiaAni runs, which keeps a second change from starting while sprites are still being
// swapped.
void game4_main::step(bool left) {
    if (isAnimating) return;
    isAnimating = true;
    playClick();

    const Kind kind = Kind(tabIndex);
    const int n = count(kind);
    // the left arrow lowers every kind but the cream, which it raises
    const int delta = (left ? -1 : 1) * (kind == Cream ? -1 : 1);
    int& v = value(kind);
    // Wraps within 1..n; adding n keeps the remainder from going negative. With n = 5, 1 lowered
    // gives (0 - 1 + 5) % 5 + 1 = 5, and 5 raised gives (4 + 1 + 5) % 5 + 1 = 1.
    v = (v - 1 + delta + n) % n + 1;
    comment(kind, v, left);

    const float w = size.width, h = size.height;
    const Vec2 place = cakePlace(kind, v, size);
    Sprite*& sprite = cakeSprite(kind);
    float busy = kOtherBusy;
    switch (kind) {
        case Point: {
            busy = kPointBusy;
            // The old picture goes at once. A copy drops in from above, dips 5 below its place and
            // settles, while the real sprite waits unseen until kPointBusy has passed.
            sprite->removeFromParent();
            sprite = addHiddenCakePicture(kind);
            addSlidingCopy(sprite, Vec2(w / 2, h + 150), cakeZ(kind),
                           Sequence::create(MoveTo::create(0.35f, place - Vec2(0, 5)), MoveTo::create(0.1f, place)));
            Sprite* shown = sprite;
            // Run on the sprite itself, so the callback belongs to the node it changes.
            sprite->runAction(Sequence::create(DelayTime::create(kPointBusy),
                                               CallFunc::create([shown] { shown->setOpacity(255); })));
            break;
        }
        case Cream: {
            // The copy has to come before removeFromParent, as it takes its texture and position
            // from the old sprite. For the left arrow the old cream leaves to the left and the new
            // one enters from the right, both in 0.35 s.
            addSlidingCopy(sprite, sprite->getPosition(), cakeZ(kind), MoveBy::create(0.35f, Vec2(left ? -800 : 800, 0)));
            sprite->removeFromParent();
            sprite = addHiddenCakePicture(kind);
            Sprite* shown = sprite;
            sprite->runAction(
                Sequence::create(DelayTime::create(0.35f), CallFunc::create([shown] { shown->setOpacity(255); })));
            addSlidingCopy(sprite, Vec2(w / 2 + (left ? 800 : -800), place.y), cakeZ(kind), MoveTo::create(0.35f, place));
            break;
        }
        case Base:
            // the old cake drops away in front while the new one stands at once
            addSlidingCopy(sprite, sprite->getPosition(), cakeZ(kind), MoveBy::create(0.35f, Vec2(0, -500)));
            // Done after the copy has taken the old texture. The sprite can stay, because the
            // base's place is the same for every value.
            setPicture(sprite, cakePicture(kind, v));
            break;
        case Top:
            sprite->removeFromParent();
            sprite = addHiddenCakePicture(kind);
            // The new sprite starts at opacity 0 and fades in; no sliding copy is needed.
            sprite->runAction(FadeIn::create(0.35f));
            break;
    }
    setPicture(tabLabel[kind], captionPicture(kind, v));
    // busy differs by kind, and the arrows work again once it has passed.
    runAction(Sequence::create(DelayTime::create(busy), CallFunc::create(this, &game4_main::resetiaAni)));
}

void game4_main::comment(Kind kind, int v, bool left) {
    for (const Comment& c : kComments) {
        if (c.kind != kind || c.value != v) continue;
        const int mod = left ? c.leftMod : c.rightMod;
        const int rem = left ? c.leftRem : c.rightRem;
        // mod is tested first, which also avoids a division by zero. A failed draw ends the search
        // in silence.
        if (mod == 0 || lrand48() % mod != rem) return;
        auto* audio = SimpleAudioEngine::getInstance();
        // Stops the previous comment so two voices don't overlap; voiceId 0 means there is none to
        // stop.
        if (voiceId) audio->stopEffect(voiceId);
        voiceId = audio->playEffect(format(c.voice, language() == 1 ? 1 : 0).c_str());
        return;
    }
}

Sprite* game4_main::addHiddenCakePicture(Kind kind) {
    // Reads the stored value, so step() must have updated it before calling this.
    const int v = value(kind);
    Sprite* s = addPicture(this, cakePicture(kind, v), cakePlace(kind, v, size), cakeZ(kind));
    s->setOpacity(0);
    return s;
}

void game4_main::addSlidingCopy(const Sprite* of, const Vec2& pos, int z, FiniteTimeAction* move) {
    // Takes only the texture, so the copy is visible even when the sprite it is made from has
    // opacity 0.
    Sprite* copy = Sprite::createWithTexture(of->getTexture());
    copy->setPosition(pos);
    addChild(copy, z);
    // The copy removes itself when its move ends, so no pointer to it is kept.
    copy->runAction(Sequence::create(move, RemoveSelf::create()));
}

void game4_main::callbackcomplete(Ref*) {
    playClick();
    Management* m = Management::sharedManagement();
    // Stored before goTo, so the choices are in Management before the change of scene begins.
    m->cakeBase = baseIdx;
    m->cakeCream = creamIdx;
    m->cakePoint = pointIdx;
    m->cakeTop = topIdx;
    goTo("game4_complete");
}
