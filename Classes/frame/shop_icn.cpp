/*
 * Picks one of ten icon pictures for a button that starts below the screen's bottom edge; a tap
 * only clicks and opens the grown-ups' gate, while openDetail() builds and shows the page.
 */
#include "frame/shop_icn.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "frame/GrownUps.h"
#include "frame/shop_detail.h"

shop_icn* shop_icn::create() { return build<shop_icn>(); }

shop_icn::~shop_icn() { engine::log("shop_icn::~shop_icn()"); }

bool shop_icn::init() {
    // The remainder 0..9 plus 1 gives 1..10: a draw of 27 shows icon_8.png.
    iconNumber = int(lrand48() % 10) + 1;
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/moreapps/icon_%d.png", iconNumber);
    engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return initButton(picture, 1.0f, engine::Vec2(s.width - 90, -110), 1.0f);
}

void shop_icn::onEnter() {
    PromoButtonLayer::onEnter();
    engine::log("shop_icn");
}

void shop_icn::onExit() { PromoButtonLayer::onExit(); }

void shop_icn::callbackapp(engine::Ref*) {
    playClick();
    // the page leads out of the app: a grown-up answers first (a right answer opens it)
    GrownUps::openGate(3);
}

void shop_icn::openDetail() {
    if (shop_detail* page = shop_detail::create()) page->show();
}
