/*
 * Shows a title and three buttons over a light veil and reports each press to a delegate. The
 * buttons are loaded in init() and placed in show(). No handler here dismisses the popup, so it
 * stays open after a press until other code closes it.
 */
#include "frame/popup_pause.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Menu.h"
#include "frame/Settings.h"

using namespace engine;

namespace {
const char* const kPlay = "img/popup/popup_pause_play.png";
const char* const kPre = "img/popup/popup_pause_pre.png";
const char* const kNext = "img/popup/popup_pause_next.png";
// Used as a snprintf format with one int argument, so it must keep exactly one %d.
const char* const kTitle = "img/popup/popup_pause_title_%d.png";  // by the raw "language"
}  // namespace

popup_pause* popup_pause::create() { return make<popup_pause>(); }

popup_pause::~popup_pause() {
    log("popup_pause::~popup_pause()");
}

bool popup_pause::init() {
    index = 0;
    message.clear();
    playItem = MenuItemImage::create(kPlay, kPlay, this, &popup_pause::popup_pause_onClickPlay);
    preItem = MenuItemImage::create(kPre, kPre, this, &popup_pause::popup_pause_onClickPre);
    nextItem = MenuItemImage::create(kNext, kNext, this, &popup_pause::popup_pause_onClickNext);
    // It's all or nothing: one image that can't be loaded releases the other two, which lets
    // show() test playItem alone.
    if (!playItem || !preItem || !nextItem) {
        playItem = preItem = nextItem = nullptr;
        return false;
    }
    return initPopup(true);
}

void popup_pause::show() {
    if (isShown() || isDismissed() || !playItem) return;
    Size win = Director::getInstance()->getWinSize();
    addVeil(Color4B(255, 255, 255, 100));
    char name[64];
    snprintf(name, sizeof name, kTitle, Settings::getInt(Settings::language));
    title = Sprite::create(name);
    // The title is optional; without its image the buttons still appear.
    if (title) {
        title->setPosition(win.width / 2, win.height / 2 + 120);
        addChild(title);
    }
    // There is no panel here, so the buttons go on the popup itself and are placed from the
    // window's size. In a 960 x 640 window they sit at x 480, 280 and 680, all at y 280.
    addButton(this, playItem, Vec2(win.width / 2, win.height / 2 - 40));
    addButton(this, preItem, Vec2(win.width / 2 - 200, win.height / 2 - 40));
    addButton(this, nextItem, Vec2(win.width / 2 + 200, win.height / 2 - 40));
    playItem = nullptr;
    preItem = nullptr;
    nextItem = nullptr;
    PopupLayer::show();
}

void popup_pause::popup_pause_onClickPlay(Ref*) {
    // The popup passes itself along, so one delegate can serve several popups. The pointer isn't
    // owned and may be null, in which case the press is ignored.
    if (delegate) delegate->popup_pause_onClickPlay(this, index);
}

void popup_pause::popup_pause_onClickPre(Ref*) {
    if (delegate) delegate->popup_pause_onClickPre(this, index);
}

void popup_pause::popup_pause_onClickNext(Ref*) {
    if (delegate) delegate->popup_pause_onClickNext(this, index);
}
