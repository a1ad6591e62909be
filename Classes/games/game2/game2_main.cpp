/*
 * Runs the till as a chain of delayed steps on the layer, where one step schedules the next, until
 * the tray is up and the game waits for touches. Coin toggles only add to or subtract from cash;
 * pressing the knob compares that sum with payment minus productPrice. A match shuts the knob off
 * through popState, stores the next row and starts the clearing steps, which lead either to setNpc
 * again or to the ending. The slots for bags, tag, tray and customer are filled and emptied once
 * per customer, while the till movie and the knob stay for the whole scene.
 */
#include "games/game2/game2_main.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItemToggle.h"
#include "frame/Analytics.h"
#include "frame/Settings.h"
#include "frame/popup_info.h"
#include "games/game2/game2_npc.h"
#include "frame/Pictures.h"
#include "games/game2/game2_stage.h"

using namespace engine;

// price/payment, row by row; the change asked for is payment - price
const int game2_main::game2_price[kRows] = {
    3,  2,  1,  4,  2,  6,  5,  2,  3,  4,  7,  2,  5,  4,  2,  7,  4,  6,  9,  8,   //
    3,  2,  1,  4,  3,  5,  3,  4,  2,  2,  6,  7,  1,  4,  6,  4,  8,  2,  5,  6,   //
    11, 10, 5,  7,  9,  2,  5,  6,  8,  9,  2,  5,  6,  8,  9,  11, 13, 15, 18, 19,  //
    11, 10, 5,  7,  9,  11, 13, 15, 18, 17, 10, 11, 5,  6,  7,  4,  5,  6,  8,  10,  //
    10, 20, 21, 22, 25, 20, 22, 26, 21, 22, 6,  4,  3,  10, 12, 15, 26, 24, 27, 19,
};
// Index for index with game2_price: row 0 is price 3, payment 5, change 2. Every payment is above
// its price, so an empty tray is never a right answer. The largest change is 21 (row 92, 24 - 3),
// and the coins in kCoins can form each amount from 1 to 21. New rows must keep both properties.
const int game2_main::game2_payment[kRows] = {
    5,  5,  5,  5,  5,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10, 10, 10,  //
    5,  5,  5,  5,  5,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10, 10, 10,  //
    15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 20, 20, 20, 20, 20,  //
    18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 13, 13, 13, 12, 12, 12, 14, 14, 14, 14,  //
    25, 25, 25, 25, 30, 30, 30, 30, 26, 26, 26, 24, 24, 24, 24, 30, 30, 30, 30, 30,
};

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";
const char* const kCashInstance = "game02_cash";

struct Coin {
    int value;
    const char* off;
    const char* on;
    Vec2 at;  // in the tray
};
#define G2_COIN(v) "img/game_02/vorlin_game02_money_" #v ".png", "img/game_02/vorlin_game02_money_" #v "_2.png"
// Twelve separate toggles, so a value can be used only as often as it is listed: 100, 50 and 5
// once, 20 and 10 twice, 1 five times. A change of 4 needs four of the ones, and 9 needs the 5 and
// four ones.
const Coin kCoins[] = {
    {100, G2_COIN(100), Vec2(110, 280)}, {50, G2_COIN(50), Vec2(260, 280)}, {20, G2_COIN(20), Vec2(110, 170)},
    {10, G2_COIN(10), Vec2(260, 60)},    {20, G2_COIN(20), Vec2(260, 170)}, {10, G2_COIN(10), Vec2(110, 60)},
    {1, G2_COIN(1), Vec2(470, 60)},      {1, G2_COIN(1), Vec2(470, 170)},   {1, G2_COIN(1), Vec2(470, 280)},
    {1, G2_COIN(1), Vec2(380, 60)},      {1, G2_COIN(1), Vec2(380, 170)},   {5, G2_COIN(5), Vec2(380, 280)},
};
#undef G2_COIN

// The customer's box and the height it stands at, by id.
struct NpcPlace {
    int w, h;
    float y;
};
NpcPlace npcPlace(int id) {
    switch (id) {
        case 4: return {380, 570, 420};
        case 5: return {430, 500, 370};
        case 6: return {500, 500, 370};
        case 7:
        case 8: return {330, 500, 370};
        default: return {380, 540, 420};
    }
}

// The buffer holds any int with a leading "$" and the terminator. The label becomes a child of
// parent, so it moves, scales and disappears with it.
Label* addAmount(Node* parent, const char* format, int amount, float points, const Vec2& at) {
    char text[16];
    std::snprintf(text, sizeof text, format, amount);
    Label* label = Label::createWithSystemFont(text, "Arial", points);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(at);
    label->setTextColor(Color4B(0, 0, 0, 255));
    parent->addChild(label, 1);
    return label;
}

}  // namespace

// The range check runs on the wide stored value before the cast, so a huge number can't be
// narrowed into a row that looks valid. The result is therefore safe as an index into both tables.
int game2_main::currentRow() {
    const long long stored = Settings::stored(Settings::game2_idx);
    return Settings::inRange(Settings::game2_idx, stored) ? int(stored) : 0;
}

void game2_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(analytics::game<2>()); }

void game2_main::afterMusic() {
    game2::playVoice("snd/waiter/waiter_game2_intro_%d_%d.mp3", int(lrand48() % 2), game2::languageIndex());
    productPrice = 0;
    payment = 0;
}

void game2_main::createBG() {
    const float w = size.width, h = size.height;
    cash = 0;
    popState = 0;

    addPicture(this, "img/game_02/vorlin_game02_bg_2.png", Vec2(w / 2, h / 2), 0);
    addPicture(this, "img/game_02/vorlin_game02_desk_2.png", Vec2(w / 2, h / 2 - 260), 5);
    cashMovie = LWFNode::create("lwf/game_02_cash/game_02_cash.lwf");
    cashMovie->setPosition(w / 2 - 480, h / 2 + 260);
    addChild(cashMovie, 6);
    const Size till = cashMovie->getContentSize();
    // The glass lies at -2 and setPrice puts the tag at -1, so the tag is drawn over the glass.
    addPicture(cashMovie, "img/game_02/vorlin_game02_cashier_glass.png",
                      Vec2(till.width / 2 + 215, till.height - 100), -2);
    // Parked below the window; openPop raises it and closePop sends it back, so one knob serves
    // all the customers.
    knob = addPicture(this, "img/game_02/vorlin_game02_knob_1.png", Vec2(w / 2 + 145, -500), 19);
    knobHint = addPicture(knob, "img/btn/touch.png", Vec2(110, 180), 1);
    knobHint->setVisible(false);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("img/game_02/game2_ani.plist");
    Animation* press = Animation::create();
    for (int i = 1; i <= 7; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "vorlin_game02_knob_%d.png", i);
        // A frame missing from the cache is left out, which shortens the animation instead of
        // adding a null frame.
        if (SpriteFrame* f = frames->getSpriteFrameByName(name)) press->addSpriteFrame(f);
    }
    press->setDelayPerUnit(0.1f);
    press->setRestoreOriginalFrame(false);
    // Kept in a RefPtr because no node runs it yet and every knob press uses it again;
    // releaseRetained drops it.
    knobAnimate = Animate::create(press);

    // Set here and not in setNpc, so the touch hint appears after the first coin of the scene and
    // not once per customer.
    isFirstCash = true;
    knobHint->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.25f, 1.1f), ScaleTo::create(0.25f, 1.0f))));
    shuffleNpcs();
    after(3.0f, &game2_main::setNpc);
}

bool game2_main::setup() {
    addMenuButton(this, "img/btn/bt_help.png", Vec2(size.width - 50, size.height - 50), 12, &game2_main::callbackInfo);
    return true;
}

void game2_main::releaseRetained() { knobAnimate = nullptr; }

void game2_main::afterChildrenRemoved() {
    cashMovie = nullptr;
    priceTag = nullptr;
    curNpc = nullptr;
    priceBag = paymentBag = moneyCounter = moneyPop = knob = knobHint = deskFront = nullptr;
}

// Swapping entries of 1..8 keeps the array a permutation, even when a equals b, so the three
// customers served are always different.
void game2_main::shuffleNpcs() {
    for (int i = 0; i < kNpcs; ++i) npcOrder[i] = i + 1;
    for (int n = 0; n < kNpcs * 3; ++n) {
        const int a = int(lrand48() % kNpcs);
        const int b = int(lrand48() % kNpcs);
        std::swap(npcOrder[a], npcOrder[b]);
    }
    for (int i = 0; i < kServed; ++i) log("shuffle = %d", npcOrder[i]);
    npcIdx = 0;
}

// The slot is captured by reference and written when the move ends, long after this call returns,
// so it must be a member of the layer and never a local variable. The comparison with node keeps a
// newer node placed in the slot meanwhile from being cleared. An empty slot does nothing.
template <class N>
void game2_main::moveAndRemove(N*& slot, FiniteTimeAction* move) {
    N* node = slot;
    if (!node) return;
    node->runAction(Sequence::create(move, CallFunc::create([&slot, node] {
        if (slot == node) slot = nullptr;
        node->removeFromParentAndCleanup(true);
    })));
}

template <class N>
void game2_main::removeNow(N*& slot) {
    if (!slot) return;
    N* node = slot;
    // Cleared before the removal, so the member never points to a node that is already gone.
    slot = nullptr;
    node->removeFromParentAndCleanup(true);
}

// Leaving: a help popup still up holds the frame loop stopped, and with it the scene change.
void game2_main::goToScene(const char* name) {
    std::vector<popup_info*> shown;
    if (Scene* scene = getScene())
        for (Node* child : scene->getChildren())
            if (auto* popup = dynamic_cast<popup_info*>(child); popup && popup->isShown()) shown.push_back(popup);
    for (popup_info* popup : shown) popup->dismiss();
    goTo(name);
}

void game2_main::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    if (key == EventKeyboard::KeyCode::KEY_BACK) callbackClose(nullptr);
}

void game2_main::callbackClose(Ref*) {
    playClick();
    goToScene(kOwner);
}

void game2_main::callbackInfo(Ref*) {
    playClick();
    popup_info* popup = popup_info::create();
    if (!popup) return;
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/game_02/vorlin_game02_pop_%d.png", game2::languageNumber());
    popup->picturePath = picture;
    popup->pauseFlag = 1;
    popup->show();
}

// First step for a customer; setPrice follows after 1 s, setNpcPrice 1 s later and createPop 0.5 s
// after that. cash must be zeroed here because the old coins still answer for a while after a
// right change, until closePop's move has taken the tray away.
void game2_main::setNpc() {
    const float w = size.width, h = size.height;
    cash = 0;
    game2::playVoice("snd/waiter/waiter_game2_intro_%d_%d.mp3", int(lrand48() % 2 + 3), game2::languageIndex());

    deskFront = addPicture(this, "img/game_02/vorlin_game02_desk_3.png", Vec2(w / 2 + 460, h / 2 - 10), 6);
    deskFront->runAction(Sequence::create(ScaleTo::create(0.15f, 1.05f), ScaleTo::create(0.15f, 1.0f)));

    const int id = npcOrder[npcIdx];
    const NpcPlace place = npcPlace(id);
    char movie[64];
    std::snprintf(movie, sizeof movie, "lwf/game_02_npc_0%d/game_02_npc_0%d.lwf", id, id);
    curNpc = game2_npc::gameWithName(movie, place.w, place.h, id);
    curNpc->setPosition(w / 2 + 980, place.y);
    addChild(curNpc, 4);
    curNpc->runAction(MoveTo::create(0.65f, Vec2(w / 2 + 180, place.y)));
    after(1.0f, &game2_main::setPrice);
}

Sprite* game2_main::addBag(const char* picture, const Vec2& at, int amount) {
    Sprite* bag = addPicture(this, picture, at, 10);
    // Starts at nothing and pops up after 0.3 s; the amount is a child and grows with the bag.
    bag->setScale(0);
    const Size s = bag->getContentSize();
    addAmount(bag, "%d", amount, 80, Vec2(s.width / 2, s.height / 2));
    bag->runAction(Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.15f, 1.05f),
                                    ScaleTo::create(0.15f, 0.95f), ScaleTo::create(0.15f, 1.0f)));
    return bag;
}

void game2_main::setPrice() {
    SimpleAudioEngine::getInstance()->playEffect(kClick);
    // Copied into a member, as payment is in setNpcPrice, so the check and its log don't depend on
    // the stored row, which moves on with a right answer.
    productPrice = game2_price[currentRow()];

    const Size till = cashMovie->getContentSize();
    const float x = till.width / 2 + 240;
    priceTag = addPicture(cashMovie, "img/game_02/vorlin_game02_cashier_0.png", Vec2(x, till.height - 192), -1);
    const Size tag = priceTag->getContentSize();
    // Two-digit prices get the smaller type: 9 is drawn at 30 points, 10 at 25.
    addAmount(priceTag, "$%d", productPrice, productPrice <= 9 ? 30 : 25, Vec2(tag.width / 2, tag.height / 2 - 5));
    priceTag->runAction(Sequence::create(MoveTo::create(0.15f, Vec2(x, till.height - 102)),
                                         MoveTo::create(0.15f, Vec2(x, till.height - 105))));

    priceBag = addBag("img/game_02/vorlin_game02_money_bag1.png",
                      Vec2(size.width / 2 - 390, size.height / 2 + 250), productPrice);
    after(1.0f, &game2_main::setNpcPrice);
}

void game2_main::setNpcPrice() {
    const float w = size.width, h = size.height;
    payment = game2_payment[currentRow()];
    paymentBag = addBag("img/game_02/vorlin_game02_money_bag2.png", Vec2(w / 2 + 390, h / 2 + 290), payment);
    moneyCounter =
        addPicture(this, "img/game_02/vorlin_game02_money_counter.png", Vec2(w / 2 + 240, h / 2 - 140), 10);
    moneyCounter->runAction(MoveTo::create(0.15f, Vec2(w / 2 + 240, h / 2 - 160)));
    after(0.5f, &game2_main::createPop);
}

// The tray is built anew for each customer, so all coins start switched off, in step with the cash
// of 0 from setNpc.
void game2_main::createPop() {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/door2.mp3");
    moneyPop = Sprite::create("img/game_02/vorlin_game02_money_pop.png");
    moneyPop->setAnchorPoint(Vec2(0.5f, 0));
    moneyPop->setPosition(size.width / 2 - 230, -605);
    addChild(moneyPop, 20);

    Menu* coins = Menu::create();
    coins->setPosition(0, 0);
    for (const Coin& c : kCoins) {
        // The pictures carry empty callbacks; the toggle around them reports the coin.
        MenuItemImage* off = MenuItemImage::create(c.off, c.off, MenuCallback());
        MenuItemImage* on = MenuItemImage::create(c.on, c.on, MenuCallback());
        MenuItemToggle* toggle = MenuItemToggle::createWithCallback(MenuCallback(), {off, on});
        const int value = c.value;
        // the toggle is its own callback's owner: a plain pointer back to it
        toggle->setCallback([this, value, toggle](Ref*) { callbackCash(value, toggle->getSelectedIndex() == 1); });
        toggle->setTag(value);
        toggle->setPosition(c.at);
        coins->addChild(toggle);
    }
    moneyPop->addChild(coins, 1);
    openPop();
}

// Knob and tray rise together, overshoot by 10 and settle back.
void game2_main::openPop() {
    const float w = size.width;
    popState = kPopOpen;
    knob->runAction(Sequence::create(MoveTo::create(0.55f, Vec2(w / 2 + 145, 110)),
                                     MoveTo::create(0.15f, Vec2(w / 2 + 145, 100))));
    moneyPop->runAction(Sequence::create(MoveTo::create(0.55f, Vec2(w / 2 - 230, 5)),
                                         MoveTo::create(0.15f, Vec2(w / 2 - 230, -5))));
}

// Runs after the toggle has flipped, so on is the new state: two ones switched on give 2, and
// switching one off again gives 1. The sum is not judged until the knob is pressed.
void game2_main::callbackCash(int value, bool on) {
    SimpleAudioEngine::getInstance()->playEffect(kClick);
    cash += on ? value : -value;
    log("cash[%d]", cash);
    if (isFirstCash) {
        isFirstCash = false;
        knobHint->setVisible(true);
    }
}

void game2_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !knob) return;
    // The knob is a child of this layer, so its bounding box and the converted touch share one
    // coordinate space. Only the first touch of the batch counts.
    if (!knob->getBoundingBox().containsPoint(convertTouchToNodeSpace(touches.front())) || popState != kPopOpen)
        return;
    knobHint->setVisible(false);
    // The same knobAnimate object is run on each press, so an earlier run must be stopped before
    // it starts again. Forward and reverse take 0.7 s each with all seven frames and end on the
    // first picture.
    knob->stopAllActions();
    knob->runAction(Sequence::create(knobAnimate.get(), knobAnimate->reverse()));

    if (payment - productPrice == cash) {
        log("right");
        // Closes the knob at once; otherwise a second press before the tray leaves would advance
        // the row twice and start the clearing steps twice.
        popState = 0;
        curNpc->setSmile();
        if (cashMovie->lwf) cashMovie->lwf->playLabel(kCashInstance, "button");
        game2::playVoice("snd/waiter/waiter_ex_%d_%d.mp3", int(lrand48() % 2), game2::languageIndex());
        SimpleAudioEngine::getInstance()->playEffect("snd/sfx/cash.mp3");
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create(this, &game2_main::closePop),
                                   DelayTime::create(3.0f), CallFunc::create(this, &game2_main::removeNpc)));
        const int row = currentRow();
        // Row 98 goes to 99, and 99 wraps to 0. Flushed right away, so leaving early doesn't bring
        // the same sum back.
        Settings::setInt(Settings::game2_idx, row > kRows - 2 ? 0 : row + 1);
        Settings::flush();
    } else {
        log("wrong payment[%d] productPrice[%d] ", payment, productPrice);
        curNpc->setWhat();
        SimpleAudioEngine::getInstance()->playEffect("snd/sfx/boing_1.mp3");
        game2::playVoice("snd/waiter/waiter_wrong_%d_%d.mp3", int(lrand48() % 3), game2::languageIndex());
    }
}

// Runs 1 s after the right press. Bags and counter vanish at once, the tag slides down, and knob
// and tray wait another second before sinking. Only the knob is kept.
void game2_main::closePop() {
    const float w = size.width;
    game2::playVoice("snd/npc/npc_bey_%d_%d.mp3", curNpc ? curNpc->npcId : 1, game2::languageNumber());
    removeNow(moneyCounter);
    removeNow(priceBag);
    removeNow(paymentBag);
    moveAndRemove(priceTag, MoveBy::create(0.15f, Vec2(0, -100)));
    knob->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.45f, Vec2(w / 2 + 145, -500))));
    moveAndRemove(moneyPop,
                  Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.45f, Vec2(w / 2 - 230, -605))));
}

void game2_main::removeNpc() {
    removeNow(deskFront);
    // Counted before the test: after the third customer npcIdx is 3, equal to kServed, and the
    // ending follows in 2 s. Otherwise setNpc comes after 3 s, well after the 0.55 s walk-off has
    // emptied curNpc for the next customer.
    ++npcIdx;
    moveAndRemove(curNpc, MoveBy::create(0.55f, Vec2(-1000, 0)));
    game2::playVoice("snd/waiter/waiter_bey_%d_%d.mp3", int(lrand48() % 2), game2::languageIndex());
    if (npcIdx >= kServed) after(2.0f, &game2_main::clearGame);
    else after(3.0f, &game2_main::setNpc);
}

void game2_main::clearGame() { goToScene("game2_ending"); }
