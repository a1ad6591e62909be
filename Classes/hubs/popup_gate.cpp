#include "hubs/popup_gate.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/shop_detail.h"
#include "hubs/index_page.h"

using namespace engine;

popup_gate* popup_gate::create() {
    auto* gate = new popup_gate();
    if (gate->init()) return gate;
    delete gate;
    return nullptr;
}

bool popup_gate::init() {
    index = 0;
    return initPopup(true);
}

void popup_gate::show() {
    if (isShown() || isDismissed()) return;
    pageOpened = false;
    Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(0, 0, 0, 180), win.width, win.height), 1);

    int lang = UserDefault::getInstance()->getIntegerForKey("language");
    char picture[64];
    snprintf(picture, sizeof picture, "img/moreapps/parents_pop_bg_%d.png", lang == 1 || lang == 2 ? lang : 0);
    panel = Sprite::create(picture);
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, 5);
    Size ps = panel->getContentSize();

    a = int(lrand48() % 8) + 2;
    b = int(lrand48() % 8) + 2;

    char text[32];
    snprintf(text, sizeof text, "%d X %d = ?", a, b);
    Label* question = Label::createWithSystemFont(text, "Arial", 60, ps, TextHAlign::CENTER, TextVAlign::CENTER);
    question->setAnchorPoint(Vec2(0.5f, 0.5f));
    question->setPosition(ps.width / 2, 180);
    question->setTextColor(Color4B(0, 0, 0, 255));
    panel->addChild(question, 10);

    MenuItemFont::setFontName("Arial");
    MenuItemFont::setFontSize(60);
    for (auto& item : answers) item = MenuItemFont::create("0", this, &popup_gate::popup_gate_onClickOk);

    const int right = a * b;
    int values[3];
    switch (lrand48() % 3) {
        case 0: values[0] = right, values[1] = (a - 1) * b, values[2] = a * (b - 1); break;
        case 1: values[0] = (a + 1) * b, values[1] = right, values[2] = a * (b + 1); break;
        default: values[0] = (a + 1) * b, values[1] = a * (b + 1), values[2] = right; break;
    }
    const float xs[3] = {ps.width / 2 - 130, ps.width / 2, ps.width / 2 + 130};
    for (int i = 0; i < 3; ++i) {
        snprintf(text, sizeof text, "%d", values[i]);
        answers[i]->setString(text);
        answers[i]->setTag(values[i]);
        answers[i]->setColor(Color3B(0, 0, 0));
        addButton(panel, answers[i], Vec2(xs[i], 60));
    }

    popIn(panel, 0.3f);
    PopupLayer::show();
}

void popup_gate::popup_gate_onClickOk(Ref* sender) {
    SimpleAudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f);
    auto* item = static_cast<Node*>(sender);
    if (item && item->getTag() == a * b) {
        log("right");
        if (index == 3) {
            if (shop_detail* page = shop_detail::create()) page->show();
        } else {
            pageOpened = index_page::passGate(index);
        }
    }
    dismiss();
}

void popup_gate::onPopupTouchEnded(Touch* touch, Event*) {
    if (!panel) return;
    if (!panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) dismiss();
}

void popup_gate::dismiss() {
    if (isDismissed()) return;
    // The more-apps gate (index 3) belongs to the promotion icon, which stands on hubs too:
    // it never set either flag, so it leaves a lowered page, and an album open under it
    // (isPopupOpen), as they are.
    if (index != 3) {
        Management::sharedManagement()->isPopupOpen = false;
        if (index_page* menu = index_page::sharedindex_page()) {
            if (!pageOpened) menu->isParentsOpen = false;
            if (index == 2) menu->isParentsOpen = false;
        }
    }
    PopupLayer::dismiss();
}
