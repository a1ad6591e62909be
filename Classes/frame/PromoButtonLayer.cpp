/*
 * Places one picture button in a menu, starts its delayed rise into view and passes taps to the
 * subclass's callbackapp; on exit the children go and the pointers to them are cleared.
 */
#include "frame/PromoButtonLayer.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "frame/MenuButton.h"

using namespace engine;

bool PromoButtonLayer::initButton(const char* picture, float scale, const Vec2& position, float delay) {
    if (!Layer::init()) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    button = addImageButton(this, picture, position, kMenuZ, [this](Ref* sender) { callbackapp(sender); });
    buttonMenu = static_cast<Menu*>(button->getParent());
    button->setScale(scale);
    // Up 210, then back 10, is a net rise of 200: a button that moreapps starts at y -130 comes to
    // rest at 70.
    button->runAction(Sequence::create(DelayTime::create(delay), MoveBy::create(1.0f, Vec2(0, 210)),
                                       MoveBy::create(0.2f, Vec2(0, -10))));
    return true;
}

void PromoButtonLayer::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    button = nullptr;
    buttonMenu = nullptr;
}

void PromoButtonLayer::playClick() { SimpleAudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f); }
