/*
 * Shows a text over a dark veil and closes when its single button is pressed. init() loads the
 * button ahead of time, so an image that can't be loaded makes init() fail before anything is
 * drawn. show() then passes the button to the panel, and the press plays a click and dismisses the
 * popup.
 */
#include "frame/popup_alert.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {
const Color4B kBrown(77, 54, 9, 255);
}

popup_alert* popup_alert::create() { return make<popup_alert>(); }

popup_alert::~popup_alert() {
    log("popup_alert::~popup_alert()");
}

bool popup_alert::init() {
    index = 0;
    hasMessage = false;
    message.clear();
    okItem = MenuItemImage::create("img/popup/btn_green_big.png", "img/popup/btn_green_big.png", this,
                                   &popup_alert::popup_alert_onClickOk);
    if (!okItem) return false;
    return initPopup(true);
}

void popup_alert::setMesasge(const std::string& text) {
    message = text;
    hasMessage = true;
}

void popup_alert::show() {
    if (isShown() || isDismissed() || !okItem) return;
    addVeil(Color4B(0, 0, 0, 100));
    panel = addPanel("img/popup/popup_big.png");
    if (panel) {
        Size ps = panel->getContentSize();
        if (hasMessage)
            messageLabel = addMessageLabel(panel, message, "Arial", 30, Vec2(ps.width / 2, ps.height / 2), kBrown);
        Label* ok = Label::createWithSystemFont("확인", "Arial", 30);
        ok->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The caption is a child of the button, so it is placed in the button's own coordinates: a
        // 200 x 80 image puts it at (100, 40).
        Size is = okItem->getContentSize();
        ok->setPosition(is.width / 2, is.height / 2);
        ok->setTextColor(kBrown);
        okItem->addChild(ok);
        addButton(panel, okItem, Vec2(ps.width / 2, 60));
        popIn(panel, 0.3f);
    }
    // Gives up the reference held since init().
    okItem = nullptr;
    PopupLayer::show();
}

void popup_alert::popup_alert_onClickOk(Ref*) {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    dismiss();
}
