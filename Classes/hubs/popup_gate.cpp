/*
 * Asks a multiplication question and acts on the answer according to index. show draws the factors
 * and builds the panel; a tap on an answer compares its tag with the product, opens the target
 * page if they match, and closes the gate either way. pageOpened carries the outcome from the
 * click handler to dismiss, which uses it to settle the menu's isParentsOpen flag.
 */
#include "hubs/popup_gate.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/MultiplicationGate.h"
#include "frame/shop_detail.h"
#include "hubs/index_page.h"

using namespace engine;

popup_gate* popup_gate::create() { return make<popup_gate>(); }

bool popup_gate::init() {
    index = 0;
    return initPopup(true);
}

void popup_gate::show() {
    if (isShown() || isDismissed()) return;
    pageOpened = false;
    panel = MultiplicationGate::addPanel(this);
    MultiplicationGate::drawFactors(a, b);
    MultiplicationGate::addQuestion(panel, a, b)->setTextColor(Color4B(0, 0, 0, 255));

    // the answers set the shared item font for good
    MenuItemFont::setFontName(MultiplicationGate::kFont);
    MenuItemFont::setFontSize(MultiplicationGate::kFontSize);
    for (auto& item : answers) item = MenuItemFont::create("0", this, &popup_gate::popup_gate_onClickOk);
    int values[3];
    MultiplicationGate::drawAnswers(a, b, values);
    for (int i = 0; i < 3; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d", values[i]);
        answers[i]->setString(text);
        // The tag holds the answer as a number, so the click handler never parses text: for 3 x 4
        // the right item carries tag 12.
        answers[i]->setTag(values[i]);
        answers[i]->setColor(Color3B(0, 0, 0));
        addButton(panel, answers[i], MultiplicationGate::answerPosition(panel, i));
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
            // Must be stored before dismiss runs, because dismiss clears the menu's flag when this
            // is false.
            pageOpened = index_page::passGate(index);
        }
    }
    dismiss();
}

void popup_gate::onPopupTouchEnded(Touch* touch, Event*) {
    if (!panel) return;
    // The bounding box is in this layer's coordinates, so the touch is converted to them first.
    if (!panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) dismiss();
}

// For index 1 the flag survives only if passGate returned true; a wrong answer or a touch outside
// clears it. Index 2 clears it in every case, as no page stays lowered.
void popup_gate::dismiss() {
    if (isDismissed()) return;
    // The more-apps gate (index 3) belongs to the promotion icon, which stands on hubs too:
    // it never set the menu's flag, so it leaves a lowered page as it is.
    if (index != 3) {
        if (index_page* menu = index_page::sharedindex_page()) {
            if (!pageOpened) menu->isParentsOpen = false;
            if (index == 2) menu->isParentsOpen = false;
        }
    }
    PopupLayer::dismiss();
}
