#include "frame/PopupLayer.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/MenuButton.h"

using namespace engine;

namespace {
// The run's shown popups, counted by the popups themselves.
struct PopupFamily {
    int shown = 0;
    int freezing = 0;
};

PopupFamily& family() { return EngineContext::current().state<PopupFamily>(); }

}  // namespace

bool PopupLayer::isAnyOpen() {
    PopupFamily* f = EngineContext::current().find<PopupFamily>();
    return f && f->shown > 0;
}

bool PopupLayer::isGameFrozen() {
    PopupFamily* f = EngineContext::current().find<PopupFamily>();
    return f && f->freezing > 0;
}

bool PopupLayer::initPopup(bool swallowAll) {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    scene_ = director->getRunningScene();
    if (!scene_) return false;  // nowhere to show it
    if (swallowAll) {
        auto* listener = EventListenerTouchOneByOne::create();
        // A touch claimed in onTouchBegan is kept from listeners of lower priority, which makes
        // the popup modal.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onPopupTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onPopupTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onPopupTouchEnded(t, e); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }
    // Set only on success: after a failure make() deletes the object directly, so no reference may
    // be left to hand to the pool.
    ownsSelf_ = true;
    return true;
}

void PopupLayer::show() {
    if (shown_ || dismissed_) return;
    // the scene kept at create() may have gone in the meantime; never touch it then
    if (scene_ != Director::getInstance()->getRunningScene()) {
        dismissed_ = true;
        dropSelfReference();
        return;
    }
    shown_ = true;
    counted_ = true;
    ++family().shown;
    // Over every popup already shown in the scene: the whole popup, its buttons too, draws at
    // this order and takes touches before everything drawn under it.
    setGlobalZOrder(stackOrder());
    scene_->addChild(this, kPopupZOrder);
}

float PopupLayer::stackOrder() const {
    float z = kButtonGlobalZOrder;
    for (Node* c : scene_->getChildren()) {
        auto* other = dynamic_cast<PopupLayer*>(c);
        if (other && other != this && other->shown_) z = std::max(z, other->getGlobalZOrder() + kStackStep);
    }
    return z;
}

void PopupLayer::leaveFamily() {
    if (counted_) --family().shown;
    if (freezing_) --family().freezing;
    counted_ = freezing_ = false;
}

void PopupLayer::freezeGame() {
    Director::getInstance()->stopAnimation();
    SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    if (!freezing_ && counted_) {
        freezing_ = true;
        ++family().freezing;
    }
}

void PopupLayer::unfreezeGame() {
    if (freezing_) --family().freezing;
    freezing_ = false;
    Director::getInstance()->startAnimation();
    SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

void PopupLayer::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    // The caller may be one of our own handlers (a menu item, our listener, an action):
    // keep the popup and its direct children alive until the end of the frame.
    for (Node* child : getChildren()) {
        child->retain();
        child->autorelease();
    }
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
    shown_ = false;
    leaveFamily();
    dropSelfReference();
}

void PopupLayer::onExit() {
    Layer::onExit();
    shown_ = false;
    leaveFamily();
    // Our scene is going (or someone took us off it): nobody can dismiss us any more.
    dropSelfReference();
}

void PopupLayer::dropSelfReference() {
    if (!ownsSelf_) return;
    ownsSelf_ = false;
    // Not release(): the callers are still running methods of this object, and an immediate delete
    // would pull it from under them.
    autorelease();
}

LayerColor* PopupLayer::addVeil(const Color4B& c) {
    Size win = Director::getInstance()->getWinSize();
    LayerColor* veil = LayerColor::create(c, win.width, win.height);
    addChild(veil);
    return veil;
}

// Returns null when the sprite cannot be created, so callers must check before adding content to
// the panel.
Sprite* PopupLayer::addPanel(const std::string& picture, int z) {
    Size win = Director::getInstance()->getWinSize();
    Sprite* panel = Sprite::create(picture);
    if (!panel) return nullptr;
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, z);
    return panel;
}

Menu* PopupLayer::addButton(Node* parent, MenuItem* item, const Vec2& pos, int z) {
    Menu* menu = addInOwnMenu(parent, item, pos, z);
    // Global z order takes precedence over the local z given by the parent, lifting the button
    // above ordinary nodes.
    menu->setGlobalZOrder(kButtonGlobalZOrder);
    return menu;
}

void PopupLayer::popIn(Node* panel, float d) {
    // The starting look is set before the action runs, so the panel does not flash at full size
    // first. Spawn then scales and fades it together.
    panel->setScale(0.5f);
    panel->setOpacity(0);
    panel->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(d, 1.0f)), FadeIn::create(d)));
}

void PopupLayer::dropIn(Node* panel, const Vec2& rest) {
    // MoveTo starts from the current position, so the caller must place the panel at its starting
    // point first.
    panel->runAction(EaseBounceOut::create(MoveTo::create(0.8f, rest)));
}

Label* PopupLayer::addMessageLabel(Node* panel, const std::string& text, const std::string& font, float size,
                                   const Vec2& pos, const Color4B& color) {
    Size ps = panel->getContentSize();
    // A panel of 600 by 400 gives a text box of 500 by 300, which leaves a margin of 50 on each
    // side when pos is the panel's centre.
    Label* label = Label::createWithSystemFont(text, font, size, Size(ps.width - 100, ps.height - 100),
                                               TextHAlign::CENTER, TextVAlign::CENTER);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(pos);
    label->setTextColor(color);
    panel->addChild(label);
    return label;
}
