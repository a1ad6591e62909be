#include "frame/popup_auto.h"

#include "engine/actions/Action.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Label.h"

using namespace engine;

popup_auto* popup_auto::create() {
    auto* p = new popup_auto();
    if (p->init()) return p;
    delete p;
    return nullptr;
}

popup_auto::~popup_auto() { log("popup_auto::~popup_auto()"); }

bool popup_auto::init() {
    index = 0;
    hasMessage = false;
    message.clear();
    return initPopup(true);
}

void popup_auto::setMesasge(const std::string& text) {
    message = text;
    hasMessage = true;
}

void popup_auto::show() {
    if (isShown() || isDismissed()) return;
    Size win = Director::getInstance()->getWinSize();
    addVeil(Color4B(0, 0, 0, 100));
    panel = Sprite::create("img/popup/popup_bg.png");
    if (panel) {
        panel->setPosition(win.width / 2, win.height / 2);
        addChild(panel);
        Size ps = panel->getContentSize();
        if (hasMessage) {
            messageLabel = Label::createWithSystemFont(message, "Arial", 31, Size(ps.width - 100, ps.height - 100),
                                                       TextHAlign::CENTER, TextVAlign::CENTER);
            messageLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
            messageLabel->setPosition(ps.width / 2, ps.height / 2);
            messageLabel->setTextColor(Color4B(77, 54, 9, 255));
            panel->addChild(messageLabel);
        }
        popIn(panel, 0.3f);
    }
    PopupLayer::show();
    if (isShown())
        runAction(Sequence::create(DelayTime::create(kLifetime), CallFunc::create([this] { dismiss(); })));
}
