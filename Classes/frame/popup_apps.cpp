/*
 * Asks a multiplication question with three answers and opens a store page when the right one is
 * pressed. show() draws the factors and the answers through MultiplicationGate and turns each
 * answer into a button. The factors stay in the object, because the button handler works out the
 * product again to judge the press.
 */
#include "frame/popup_apps.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/MultiplicationGate.h"

using namespace engine;

popup_apps* popup_apps::create() { return make<popup_apps>(); }

popup_apps::~popup_apps() { log("popup_apps::~popup_apps()"); }

bool popup_apps::init() {
    index = 0;
    return initPopup(true);
}

void popup_apps::show() {
    if (isShown() || isDismissed()) return;
    panel = MultiplicationGate::addPanel(this);
    MultiplicationGate::drawFactors(a, b);
    MultiplicationGate::addQuestion(panel, a, b)->setColor(Color3B(0, 0, 0));

    int answers[3];
    MultiplicationGate::drawAnswers(a, b, answers);
    // the answer items use the shared item font; leave it as it was found
    std::string fontName = MenuItemFont::getFontName();
    int fontSize = MenuItemFont::getFontSize();
    MenuItemFont::setFontName(MultiplicationGate::kFont);
    MenuItemFont::setFontSize(MultiplicationGate::kFontSize);
    for (int i = 0; i < 3; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", answers[i]);
        MenuItemFont* item = MenuItemFont::create(number, [this](Ref* s) { popup_apps_onClickOk(s); });
        // The tag carries the answer's value, not its position, so the handler needs no list of
        // answers: with factors 7 and 8 the button tagged 56 is the right one.
        item->setTag(answers[i]);
        item->setColor(Color3B(0, 0, 0));
        addButton(panel, item, MultiplicationGate::answerPosition(panel, i));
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
    // The panel's bounding box is in its parent's coordinates, so the touch is converted into this
    // layer's space before the two are compared.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!panel->getBoundingBox().containsPoint(p)) dismiss();
}
