/*
 * Builds a picture sheet in two stages: init makes the close button, and show lays out the veil,
 * panel, picture and optional movie. The caller sets picturePath, moviePath and pauseFlag between
 * create and show, because init resets the last two and show reads them just once.
 */
#include "frame/popup_info.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Menu.h"

using namespace engine;

popup_info* popup_info::create() { return make<popup_info>(); }

popup_info::~popup_info() {
    log("popup_info::~popup_info()");
}

bool popup_info::init() {
    pauseFlag = 0;
    moviePath.clear();
    index = 0;
    closeItem = MenuItemImage::create("img/btn/bt_popup_end.png", "img/btn/bt_popup_end.png", this,
                                      &popup_info::popup_info_onClickOk);
    if (!closeItem) return false;
    return initPopup(true);
}

void popup_info::show() {
    if (isShown() || isDismissed() || !closeItem) return;
    addVeil(Color4B(255, 255, 255, 100));
    panel = addPanel("img/btn/tesk_popup_bg.png");
    if (panel) {
        Size ps = panel->getContentSize();
        if (Sprite* picture = Sprite::create(picturePath)) {
            picture->setPosition(ps.width / 2, ps.height / 2);
            panel->addChild(picture, 1);
        }
        // Sits just beyond the panel's top right corner: a 600 x 400 panel puts it at (615, 410).
        addButton(panel, closeItem, Vec2(ps.width + 15, ps.height + 10), 10);
        if (!moviePath.empty()) {
            movie = LWFNode::create(moviePath);
            movie->setPosition(105, 300);
            panel->addChild(movie, 0);
        }
        popIn(panel, 0.3f);
    }
    closeItem = nullptr;
    // The 0.5 s wait is longer than the 0.3 s given to popIn, so the panel can settle before the
    // frame loop stops.
    if (pauseFlag == 1) runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(this, &popup_info::pausegame)));
    PopupLayer::show();
}

void popup_info::pausegame() { freezeGame(); }

void popup_info::dismiss() {
    if (isDismissed()) return;
    // Runs on every first dismissal, even if pausegame never ran.
    unfreezeGame();
    PopupLayer::dismiss();
}

void popup_info::popup_info_onClickOk(Ref*) {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    dismiss();
}
