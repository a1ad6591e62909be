/*
 * Drops a photo from above the window to its centre and closes on a touch once it has landed.
 * photoPath must be set before show(), which loads the image from it.
 */
#include "frame/popup_cake.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"

using namespace engine;

popup_cake* popup_cake::create() { return make<popup_cake>(); }

popup_cake::~popup_cake() { log("popup_cake::~popup_cake()"); }

bool popup_cake::init() { return initPopup(true); }

void popup_cake::show() {
    if (isShown() || isDismissed()) return;
    winSize = Director::getInstance()->getWinSize();
    addVeil(Color4B(0, 0, 0, 150));
    photo = Sprite::create(photoPath);
    if (photo) {
        photo->setPosition(winSize.width / 2, winSize.height + 500);
        addChild(photo, 1);
        dropIn(photo, Vec2(winSize.width / 2, winSize.height / 2));
    }
    PopupLayer::show();
}

void popup_cake::onPopupTouchEnded(Touch*, Event*) {
    // only once the photo has come to rest
    if (!photo || photo->getPositionY() != winSize.height / 2 || photo->getNumberOfRunningActions() != 0) return;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    dismiss();
}
