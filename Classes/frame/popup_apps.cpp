#include "frame/popup_apps.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"

using namespace engine;

popup_apps* popup_apps::create() {
    auto* p = new popup_apps();
    if (p->init()) return p;
    delete p;
    return nullptr;
}

popup_apps::~popup_apps() { log("popup_apps::~popup_apps()"); }

bool popup_apps::init() {
    index = 0;
    return initPopup(true);
}

void popup_apps::show() {
    if (isShown() || isDismissed()) return;
    LayerColor* veil = addVeil(Color4B(0, 0, 0, 180));
    reorderChild(veil, 1);
    int language = UserDefault::getInstance()->getIntegerForKey("language");
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/moreapps/parents_pop_bg_%d.png",
                  language == 1 ? 1 : language == 2 ? 2 : 0);
    panel = addPanel(picture, 5);
    a = int(lrand48() % 8) + 2;
    b = int(lrand48() % 8) + 2;

    Size ps = panel->getContentSize();
    char text[32];
    std::snprintf(text, sizeof text, "%d X %d = ?", a, b);
    Label* question = Label::createWithSystemFont(text, "Arial", 60, ps, TextHAlign::CENTER, TextVAlign::CENTER);
    question->setAnchorPoint(Vec2(0.5f, 0.5f));
    question->setPosition(ps.width / 2, 180);
    question->setColor(Color3B(0, 0, 0));
    panel->addChild(question, 10);

    int answers[3];
    switch (int(lrand48() % 3)) {
        case 0: answers[0] = a * b; answers[1] = (a - 1) * b; answers[2] = a * (b - 1); break;
        case 1: answers[0] = (a + 1) * b; answers[1] = a * b; answers[2] = a * (b + 1); break;
        default: answers[0] = (a + 1) * b; answers[1] = a * (b + 1); answers[2] = a * b; break;
    }
    // the answer items use the shared item font; leave it as it was found
    std::string fontName = MenuItemFont::getFontName();
    int fontSize = MenuItemFont::getFontSize();
    MenuItemFont::setFontName("Arial");
    MenuItemFont::setFontSize(60);
    for (int i = 0; i < 3; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", answers[i]);
        MenuItemFont* item = MenuItemFont::create(number, [this](Ref* s) { popup_apps_onClickOk(s); });
        item->setTag(answers[i]);
        item->setColor(Color3B(0, 0, 0));
        addButton(panel, item, Vec2(ps.width / 2 + 130 * float(i - 1), 60));
    }
    MenuItemFont::setFontName(fontName);
    MenuItemFont::setFontSize(fontSize);

    popIn(panel, 0.3f);
    PopupLayer::show();
}

void popup_apps::popup_apps_onClickOk(Ref* sender) {
    SimpleAudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f);
    if (static_cast<Node*>(sender)->getTag() == a * b) {
        log("right");
        Management::sharedManagement()->moreApps(index);
    }
    dismiss();
}

void popup_apps::onPopupTouchEnded(Touch* touch, Event*) {
    if (!panel) return;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!panel->getBoundingBox().containsPoint(p)) dismiss();
}
