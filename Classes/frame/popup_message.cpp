/*
 * Asks a question with two buttons and passes the answer to a delegate. init() picks the button
 * images by language and loads them, and show() places them under the text. The handlers don't
 * close the popup themselves: they pass it and its index on, so the delegate can tell several
 * questions apart and dismiss the right one.
 */
#include "frame/popup_message.h"

#include "engine/base/log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Menu.h"
#include "frame/Settings.h"

using namespace engine;

popup_message* popup_message::create() { return make<popup_message>(); }

popup_message::~popup_message() {
    log("popup_message::~popup_message()");
}

bool popup_message::init() {
    index = 0;
    hasMessage = false;
    message.clear();
    int lang = Settings::getInt(Settings::language);
    char okN[64], okS[64], noN[64], noS[64];
    // Language 2 uses one image for both the normal and the pressed state, while the others have a
    // separate pressed image.
    if (lang == 2) {
        snprintf(okN, sizeof okN, "img/popup/popup_bt_ok01_2.png");
        snprintf(okS, sizeof okS, "img/popup/popup_bt_ok01_2.png");
        snprintf(noN, sizeof noN, "img/popup/popup_bt_no01_2.png");
        snprintf(noS, sizeof noS, "img/popup/popup_bt_no01_2.png");
    } else {
        // Every language other than 1 and 2 falls back to set 0: language 3 gives
        // popup_bt_ok01_0.png and popup_bt_ok02_0.png.
        int v = lang == 1 ? 1 : 0;
        snprintf(okN, sizeof okN, "img/popup/popup_bt_ok01_%d.png", v);
        snprintf(okS, sizeof okS, "img/popup/popup_bt_ok02_%d.png", v);
        snprintf(noN, sizeof noN, "img/popup/popup_bt_no01_%d.png", v);
        snprintf(noS, sizeof noS, "img/popup/popup_bt_no02_%d.png", v);
    }
    okItem = MenuItemImage::create(okN, okS, this, &popup_message::popup_message_onClickOk);
    noItem = MenuItemImage::create(noN, noS, this, &popup_message::popup_message_onClickCancel);
    if (!okItem || !noItem) {
        // Both are cleared together, so show() needs to test just okItem.
        okItem = noItem = nullptr;
        return false;
    }
    return initPopup(true);
}

void popup_message::setMesasge(const std::string& text) {
    message = text;
    hasMessage = true;
}

void popup_message::show() {
    if (isShown() || isDismissed() || !okItem) return;
    addVeil(Color4B(0, 0, 0, 150));
    panel = addPanel("img/popup/popup_bg.png");
    if (panel) {
        Size ps = panel->getContentSize();
        if (hasMessage)
            messageLabel = addMessageLabel(panel, message, "fonts/HYKANB.TTF", 35,
                                           Vec2(ps.width / 2, ps.height / 2 + 50), Color4B(102, 102, 102, 255));
        addButton(panel, okItem, Vec2(ps.width / 2 - 150, 80));
        addButton(panel, noItem, Vec2(ps.width / 2 + 150, 80));
        popIn(panel, 0.3f);
    }
    okItem = nullptr;
    noItem = nullptr;
    PopupLayer::show();
}

void popup_message::popup_message_onClickOk(Ref*) {
    // The delegate is a plain pointer that this class doesn't own, so it must outlive the popup or
    // be reset with setDelegate(nullptr). With none set, a press does nothing.
    if (delegate) delegate->popup_message_onClickOk(this, index);
}

void popup_message::popup_message_onClickCancel(Ref*) {
    if (delegate) delegate->popup_message_onClickCancel(this, index);
}
