/*
 * Shows a text on a panel and dismisses itself after a fixed time, with no button. The text has to
 * be set before show(), which reads it once.
 */
#include "frame/popup_auto.h"

#include "engine/actions/Action.h"
#include "engine/base/log.h"
#include "engine/node/Sprite.h"

using namespace engine;

popup_auto* popup_auto::create() { return make<popup_auto>(); }

popup_auto::~popup_auto() { log("popup_auto::~popup_auto()"); }

bool popup_auto::init() {
    index = 0;
    hasMessage = false;
    message.clear();
    return initPopup(true);
}

void popup_auto::setMesasge(const std::string& text) {
    message = text;
    hasMessage = true;
}

void popup_auto::show() {
    if (isShown() || isDismissed()) return;
    addVeil(Color4B(0, 0, 0, 100));
    panel = addPanel("img/popup/popup_bg.png");
    if (panel) {
        Size ps = panel->getContentSize();
        if (hasMessage)
            messageLabel = addMessageLabel(panel, message, "Arial", 31, Vec2(ps.width / 2, ps.height / 2),
                                           Color4B(77, 54, 9, 255));
        popIn(panel, 0.3f);
    }
    PopupLayer::show();
    // PopupLayer::show() can return without the popup being shown, so the timer starts only after
    // this check. The 1.2 s include the 0.3 s pop-in, which leaves about 0.9 s at full size.
    if (isShown())
        runAction(Sequence::create(DelayTime::create(kLifetime), CallFunc::create([this] { dismiss(); })));
}
