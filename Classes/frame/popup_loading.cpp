#include "frame/popup_loading.h"

#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "frame/ActivityIndicator.h"
#include "frame/Management.h"

using namespace engine;

popup_loading* popup_loading::create() { return make<popup_loading>(); }

popup_loading::~popup_loading() { log("popup_loading::~popup_loading()"); }

bool popup_loading::init() {
    index = 0;
    return initPopup(true);
}

void popup_loading::show() {
    if (isShown() || isDismissed()) return;
    Size win = Director::getInstance()->getWinSize();
    addVeil(Color4B(0, 0, 0, 150));
    indicator = ActivityIndicator::create();
    if (indicator) {
        indicator->setPosition(Vec2(win.width / 2, win.height / 2));
        addChild(indicator, 100);
        indicator->startAnimating();
    }
    PopupLayer::show();
    if (!isShown()) forgetInManagement();  // its scene went before it could show: it is going too
}

void popup_loading::dismiss() {
    if (isDismissed()) return;
    log("popup_loading::dismiss()");
    if (indicator) {
        indicator->stopAnimating();
        indicator->removeFromParentAndCleanup(true);
        indicator = nullptr;
    }
    forgetInManagement();
    PopupLayer::dismiss();
}

void popup_loading::onExit() {
    PopupLayer::onExit();
    forgetInManagement();
}

// Every way out (dismiss, leaving with the scene, a show that came too late) passes here, so
// Management never keeps a popup that is gone.
void popup_loading::forgetInManagement() {
    Management* m = Management::sharedManagement();
    if (m->loadingPopup == this) m->loadingPopup = nullptr;
}
