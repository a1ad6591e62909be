/*
 * Puts up a one-picture popup whose whole surface acts as a link. show() builds the veil, the
 * picture and the close button and starts the drop; after that a touch either reaches the button,
 * which dismisses the page, or ends in onPopupTouchEnded(), which calls Management.
 */
#include "frame/tarvo_detail.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/MenuButton.h"
#include "frame/Settings.h"

using namespace engine;

tarvo_detail* tarvo_detail::create() { return make<tarvo_detail>(); }

tarvo_detail::~tarvo_detail() { log("tarvo_detail::~tarvo_detail()"); }

bool tarvo_detail::init() { return initPopup(true); }

void tarvo_detail::show() {
    // Guards against building the page twice or reviving a dismissed one.
    if (isShown() || isDismissed()) return;
    Size win = Director::getInstance()->getWinSize();
    float W = win.width, H = win.height;
    addVeil(Color4B(0, 0, 0, 100));
    panel = Sprite::create(Settings::getInt(Settings::language) == 1
                               ? "img/moreapps/1500x768_1.png"
                               : "img/moreapps/1500x768_0.png");
    panel->setPosition(W / 2, H + 768);
    addChild(panel, 10);
    // Added to the layer, above the picture's z of 10, so it stays in place and on top while the
    // picture drops in.
    addImageButton(this, "img/moreapps/x.png", Vec2(W - 60, H - 60), 12, [this](Ref* s) { tarvo_detail_onClose(s); });
    dropIn(panel, Vec2(W / 2, H / 2));
    PopupLayer::show();
}

// Any touch the close button does not take opens the store page; the page stays.
void tarvo_detail::onPopupTouchEnded(Touch*, Event*) { Management::sharedManagement()->openTarvo(); }

void tarvo_detail::tarvo_detail_onClose(Ref*) {
    SimpleAudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f);
    dismiss();
}
