/*
 * Shows one picture card with a button that closes it. The index and the language setting are read
 * in show(), so setIndex() has to come before it. The button handler goes through dismiss(), which
 * plays the click for every way of closing by that call.
 */
#include "frame/popup_applink.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Menu.h"
#include "frame/Settings.h"

using namespace engine;

popup_applink* popup_applink::create() { return make<popup_applink>(); }

popup_applink::~popup_applink() {
    log("popup_applink::~popup_applink()");
}

bool popup_applink::init() {
    index = 0;
    closeItem = MenuItemImage::create("img/popup/parents02_pop_bt01.png", "img/popup/parents02_pop_bt01.png", this,
                                      &popup_applink::popup_datepicker_onClickCancel);
    if (!closeItem) return false;
    return initPopup(true);
}

void popup_applink::show() {
    if (isShown() || isDismissed() || !closeItem) return;
    addVeil(Color4B(0, 0, 0, 150));
    panel = addPanel("img/popup/parents02_pop_bg.png");
    if (panel) {
        Size ps = panel->getContentSize();
        char card[64];
        // The name joins index and language: index 3 with language 1 gives
        // img/popup/parents02_pop_img03_1.png. If that image can't be loaded, the panel still
        // opens with its button.
        snprintf(card, sizeof card, "img/popup/parents02_pop_img0%d_%d.png", index,
                 Settings::getInt(Settings::language));
        if (Sprite* picture = Sprite::create(card)) {
            picture->setPosition(ps.width / 2, ps.height / 2);
            panel->addChild(picture);
        }
        addButton(panel, closeItem, Vec2(ps.width - 70, ps.height - 57));
        popIn(panel, 0.2f);
    }
    closeItem = nullptr;
    PopupLayer::show();
}

void popup_applink::dismiss() {
    // Tested before the sound, so a repeated call stays silent.
    if (isDismissed()) return;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    PopupLayer::dismiss();
}

void popup_applink::popup_datepicker_onClickCancel(Ref*) { dismiss(); }
