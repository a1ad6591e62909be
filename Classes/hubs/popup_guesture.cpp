/*
 * Lets a grown-up through after a two-finger swipe in a randomly chosen direction. show picks the
 * direction and draws the matching instruction; a began event with two touches arms the gate, and
 * a long enough move passes it through index_page::passGate. The menu's isParentsOpen flag is set
 * while the gate is up, and lifting a finger before passing clears it.
 */
#include "hubs/popup_guesture.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "frame/Settings.h"
#include "hubs/index_page.h"

using namespace engine;

popup_guesture* popup_guesture::create() { return make<popup_guesture>(); }

popup_guesture::~popup_guesture() { log("popup_guesture::~popup_guesture()"); }

bool popup_guesture::init() {
    index = 0;
    // A failed base set-up returns before the listener is registered. index starts at 0 here, so
    // setIndex has to come after create.
    if (!initPopup(false)) return false;
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

void popup_guesture::show() {
    if (isShown() || isDismissed()) return;
    Size win = Director::getInstance()->getWinSize();
    if (index_page* menu = index_page::sharedindex_page()) menu->isParentsOpen = true;

    addChild(LayerColor::create(Color4B(255, 255, 255, 100), win.width, win.height));
    // The remainder is 0 or 1, so the direction is 1 or 2, matching both the picture names and the
    // tests in onTouchesMoved.
    direction = int(lrand48() % 2) + 1;

    int lang = Settings::getInt(Settings::language);
    char picture[64];
    // The panel has pictures for 0, 1 and 2 only, so other languages get 0. The instruction below
    // uses the language itself: direction 2 in language 1 gives parents_pop_tx_02_1.png.
    snprintf(picture, sizeof picture, "img/moreapps/parents_pop_bg_%d.png", lang == 1 || lang == 2 ? lang : 0);
    panel = Sprite::create(picture);
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    Size ps = panel->getContentSize();

    snprintf(picture, sizeof picture, "img/index/parents_pop_tx_0%d_%d.png", direction, lang);
    Sprite* text = Sprite::create(picture);
    text->setPosition(ps.width / 2, ps.height / 2 - 40);
    panel->addChild(text);

    popIn(panel, 0.3f);
    PopupLayer::show();
}

void popup_guesture::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    log("[%lu]", static_cast<unsigned long>(touches.size()));
    // Each began event starts afresh, and the count is that of the event alone: two fingers
    // reported in separate events leave the gate unarmed.
    touchState = 0;
    if (touches.size() == 2) {
        firstStart = touches[0]->getLocation();
        touchState = 2;
        log("2 touch");
    }
}

void popup_guesture::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || touchState != 2 || isDismissed()) return;
    Vec2 at = touches[0]->getLocation();
    const char* line = nullptr;
    // Only the first touch of the event is compared, and y grows upwards. From a start at y = 300,
    // direction 1 passes above 420 and direction 2 below 180; exactly 120 points is not enough.
    if (direction == 1 && at.y > firstStart.y + kSwipeDistance) line = "up";
    else if (direction == 2 && at.y < firstStart.y - kSwipeDistance) line = "down";
    if (!line) return;

    log("%s", line);
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    const int passed = index;
    dismiss();
    // the gate is gone from here on: only the noted index and the statics are used
    index_page::passGate(passed);
}

void popup_guesture::onTouchesEnded(const std::vector<Touch*>&, Event*) {
    // After a passed swipe the fingers still have to lift. This check keeps that late event from
    // clearing the flag under the page just opened.
    if (isDismissed()) return;
    if (index_page* menu = index_page::sharedindex_page()) menu->isParentsOpen = false;
    dismiss();
}

// Leaves isParentsOpen alone: onTouchesEnded clears it before calling, while a passed swipe keeps
// it set for passGate.
void popup_guesture::dismiss() {
    if (isDismissed()) return;
    PopupLayer::dismiss();
}
