/*
 * A corner button with a fixed icon that opens the tarvo_detail page on a tap, after a click
 * sound. Entering, leaving and placing the button are left to PromoButtonLayer.
 */
#include "frame/tarvo_banner.h"

#include "engine/base/log.h"
#include "frame/tarvo_detail.h"

tarvo_banner* tarvo_banner::create() { return build<tarvo_banner>(); }

tarvo_banner::~tarvo_banner() { engine::log("tarvo_banner::~tarvo_banner()"); }

bool tarvo_banner::init() {
    engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return initButton("img/moreapps/icon_1.png", 1.0f, engine::Vec2(s.width - 90, -110), 1.0f);
}

void tarvo_banner::onEnter() {
    PromoButtonLayer::onEnter();
    engine::log("tarvo_banner");
}

void tarvo_banner::onExit() { PromoButtonLayer::onExit(); }

void tarvo_banner::callbackapp(engine::Ref*) {
    playClick();
    openDetail();
}

void tarvo_banner::openDetail() {
    // Each tap makes a new page, since a page cannot be shown again once dismissed; if creation
    // gives null, nothing opens.
    if (tarvo_detail* page = tarvo_detail::create()) page->show();
}
