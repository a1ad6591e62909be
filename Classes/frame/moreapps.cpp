/*
 * Shows a randomly chosen app icon as a promo button and, when tapped, opens the popup_apps gate
 * for that same app.
 */
#include "frame/moreapps.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "frame/GrownUps.h"
#include "frame/Management.h"
#include "frame/popup_apps.h"

moreapps* moreapps::create() { return build<moreapps>(); }

moreapps::~moreapps() { engine::log("moreapps::~moreapps()"); }

bool moreapps::init() {
    // The remainder is 0..5, so adding 1 gives 1..6: a draw of 13 leaves 1 and shows icon_2.png.
    iconNumber = int(lrand48() % 6) + 1;
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/moreapps/icon_%d.png", iconNumber);
    engine::Size s = engine::Director::getInstance()->getVisibleSize();
    float delay = Management::sharedManagement()->isFirstMenuVisit ? 9.5f : 2.0f;
    return initButton(picture, 0.8f, engine::Vec2(s.width - 70, -130), delay);
}

void moreapps::onExit() { PromoButtonLayer::onExit(); }

void moreapps::callbackapp(engine::Ref*) {
    if (GrownUps::isPageDown()) return;
    playClick();
    popup_apps* gate = popup_apps::create();
    if (!gate) return;
    // The index goes in before show(), so the gate knows its app from the start.
    gate->setIndex(iconNumber);
    gate->show();
}
