/*
 * A corner button near the right edge, starting 110 points below the bottom of the screen; a tap
 * clicks and puts up a new shop_detail page directly, with no gate in between.
 */
#include "frame/shop.h"

#include "engine/base/log.h"
#include "frame/shop_detail.h"

shop* shop::create() { return build<shop>(); }

shop::~shop() { engine::log("shop::~shop()"); }

bool shop::init() {
    engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return initButton("img/shop/shop_bt02_00.png", 0.8f, engine::Vec2(s.width - 90, -110), 1.0f);
}

void shop::onEnter() {
    PromoButtonLayer::onEnter();
    engine::log("shop");
}

void shop::onExit() { PromoButtonLayer::onExit(); }

void shop::callbackapp(engine::Ref*) {
    playClick();
    openDetail();
}

void shop::openDetail() {
    if (shop_detail* page = shop_detail::create()) page->show();
}
