/*
 * Builds and runs a popup page of links: show() lays a veil, hangs the picture above the screen,
 * fixes the buttons to it and lets it drop to the centre. Each link button clicks and passes a
 * number to Management, which does the rest. The page stays up after a link is followed; only
 * shop_detail_onClose() dismisses it.
 */
#include "frame/shop_detail.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/MenuButton.h"
#include "frame/Settings.h"

using namespace engine;

namespace {
constexpr int kPanelZ = 10;
constexpr int kButtonZ = 12;

void click() { SimpleAudioEngine::getInstance()->playEffect(shop_detail::kClick, false, 1.0f, 0.0f, 1.0f); }
}  // namespace

shop_detail* shop_detail::create() { return make<shop_detail>(); }

shop_detail::~shop_detail() { log("shop_detail::~shop_detail()"); }

bool shop_detail::init() { return initPopup(true); }

void shop_detail::show() {
    // A page is good for one showing: a second call, or a call after dismissal, returns before a
    // second veil and panel are added.
    if (isShown() || isDismissed()) return;
    Size win = Director::getInstance()->getWinSize();
    float W = win.width, H = win.height;
    addVeil(Color4B(0, 0, 0, 100));
    panel = Sprite::create(Settings::getBool(Settings::ChinaMarket) ? "img/shop/shop_bg_02.png"
                                                                                     : "img/shop/shop_bg_00.png");
    // The panel starts 768 points above the top edge, out of sight, so that dropIn() has a way to
    // travel.
    panel->setPosition(W / 2, H + 768);
    addChild(panel, kPanelZ);
    float bw = panel->getContentSize().width;

    for (int n = 1; n <= 10; ++n) {
        char picture[64];
        std::snprintf(picture, sizeof picture, "img/moreapps/icon_%d.png", n);
        // Two rows of five, 190 apart and centred on the panel: icon 1 sits at -380 from the
        // middle and icon 5 at +380 in the upper row, while icon 6 starts again at -380 in the
        // lower one.
        Vec2 pos = n <= 5 ? Vec2(bw / 2 - 380 + 190 * float(n - 1), 270) : Vec2(bw / 2 - 380 + 190 * float(n - 6), 100);
        MenuItemImage* icon = addImageButton(panel, picture, pos, kButtonZ, [this](Ref* s) { shop_detail_apps(s); });
        // The tag is what shop_detail_apps() reads back to know which icon was tapped, so it must
        // match the number in the picture's name.
        icon->setTag(n);
    }
    // The close button hangs on the layer and not on the panel, so it stands in its corner while
    // the panel is still falling.
    addImageButton(this, "img/shop/bt_popup_end.png", Vec2(W - 60, H - 60), kButtonZ,
                   [this](Ref* s) { shop_detail_onClose(s); });
    addImageButton(panel, "img/moreapps/big_1.png", Vec2(bw / 2 - 260, 520), kButtonZ, [this](Ref* s) { shop_big1(s); })
        ->setScale(1.65f);
    addImageButton(panel, "img/moreapps/big_2.png", Vec2(bw / 2 + 260, 520), kButtonZ, [this](Ref* s) { shop_big2(s); })
        ->setScale(1.65f);

    dropIn(panel, Vec2(W / 2, H / 2));
    PopupLayer::show();
}

void shop_detail::shop_detail_apps(Ref* sender) {
    click();
    int tag = static_cast<Node*>(sender)->getTag();
    log("%d", tag);
    Management::sharedManagement()->crosspromotion(tag);
}

void shop_detail::shop_big1(Ref*) {
    click();
    Management::sharedManagement()->crosspromotion(101);
}

void shop_detail::shop_big2(Ref*) {
    click();
    Management::sharedManagement()->crosspromotion(102);
}

void shop_detail::shop_detail_shop(Ref* sender) {
    click();
    Management::sharedManagement()->openShop(static_cast<Node*>(sender)->getTag());
}

void shop_detail::shop_detail_onClose(Ref*) {
    click();
    dismiss();
}
