/*
 * Shows a looping frame animation on a child sprite while something is in progress. init loads the
 * frames and places the sprite, startAnimating shows and runs it, and stopAnimating ends the
 * action. Visibility follows from the animating and hidesWhenStopped flags, checked on stopping
 * and on being given a parent.
 */
#include "frame/ActivityIndicator.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/texture/SpriteFrame.h"

using namespace engine;

ActivityIndicator* ActivityIndicator::create() {
    auto* a = new ActivityIndicator();
    return engine::autoreleasedIf(a, a->init());
}

ActivityIndicator::~ActivityIndicator() = default;

bool ActivityIndicator::init() {
    if (!Node::init()) return false;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("activityindicator.plist");
    char name[40];
    for (int i = 1; i <= kFrames; ++i) {
        snprintf(name, sizeof name, "activityindicator_%d.gif", i);
        SpriteFrame* f = cache->getSpriteFrameByName(name);
        // One missing frame fails the whole init, so a finished indicator holds all kFrames of
        // them.
        if (!f) return false;
        frames.emplace_back(f);
    }
    Sprite* s = Sprite::createWithSpriteFrame(frames.front());
    if (!s) return false;
    spinner = s;
    // Default place: centred, 100 points below the middle; a 960 x 640 window gives (480, 220).
    Size win = Director::getInstance()->getWinSize();
    spinner->setPosition(win.width / 2, win.height / 2 - 100);
    addChild(spinner);
    animating = false;
    hidesWhenStopped = true;
    return true;
}

void ActivityIndicator::setPosition(const Vec2& p) {
    if (spinner) spinner->setPosition(p);
}

// addChild passes here: an indicator added before it is started is hidden
void ActivityIndicator::setParent(Node* parent) {
    Node::setParent(parent);
    if (parent) updateVisibility();
}

void ActivityIndicator::startAnimating() {
    if (animating || !spinner) return;
    animating = true;
    spinner->setVisible(true);
    const std::vector<SpriteFrame*> cycle(frames.begin(), frames.end());
    // One round lasts 11 * 0.1 = 1.1 seconds and repeats until stopAllActions.
    spinner->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(cycle, kFrameDelay))));
}

void ActivityIndicator::stopAnimating() {
    if (!animating) return;
    // Cleared before updateVisibility, which leaves the spinner visible while animating is true.
    animating = false;
    if (spinner) spinner->stopAllActions();
    updateVisibility();
}

void ActivityIndicator::updateVisibility() {
    if (spinner && hidesWhenStopped && !animating) spinner->setVisible(false);
}
