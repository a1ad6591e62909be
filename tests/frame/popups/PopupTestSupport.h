/*
 * Shared helpers for the popup tests: a probe scene that notices leaked touches, and functions
 * that search the node tree and the harness records. A test calls enterProbe() first, shows its
 * popup over the probe, and then reads reached() to see whether touches came through. The search
 * functions return plain pointers without retaining them, so results hold only as long as the
 * nodes stay alive.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Menu.h"
#include "frame/LoadingScene.h"
#include "harness/GameHarness.h"

// A plain scene layer that counts every touch reaching it: through a one-by-one listener
// that does not swallow, an all-at-once listener and a full-window button behind everything.
class PopupProbeLayer : public engine::Layer {
public:
    // The same text that enterProbe() waits for, so the two have to change together.
    static constexpr const char* kName = "PopupProbeLayer";
    static engine::Scene* createScene() {
        engine::Scene* s = engine::Scene::create();
        s->addChild(create());
        return s;
    }
    static engine::Scene* fallbackScene() { return nullptr; }
    // The caller gets an autoreleased layer and must add it to a parent, as createScene() does, or
    // retain it to keep it.
    static PopupProbeLayer* create() {
        auto* l = new PopupProbeLayer();
        l->init();
        l->autorelease();
        return l;
    }
    bool init() override {
        engine::Layer::init();
        engine::Size win = engine::Director::getInstance()->getWinSize();
        auto* card = engine::Sprite::create("img/btn/tesk_popup_bg.png");
        auto* item = engine::MenuItemSprite::create(card, nullptr, [this](engine::Ref*) { ++buttonHits; });
        // Stretches the picture to 1.2 times the window on each axis, so on a 1280 wide window it
        // is 1536 wide and a tap at the very edge still hits the button.
        item->setScale(win.width / card->getContentSize().width * 1.2f, win.height / card->getContentSize().height * 1.2f);
        auto* menu = engine::Menu::create(item, nullptr);
        menu->setPosition(win.width / 2, win.height / 2);
        addChild(menu, 1000);
        return true;
    }
    void onEnter() override {
        engine::Layer::onEnter();
        auto* d = engine::Director::getInstance()->getEventDispatcher();
        auto* one = engine::EventListenerTouchOneByOne::create();
        one->onTouchBegan = [this](engine::Touch*, engine::Event*) { ++singleTouches; return true; };
        d->addEventListenerWithSceneGraphPriority(one, this);
        auto* all = engine::EventListenerTouchAllAtOnce::create();
        // Adds the number of touches, not of calls, since one call can carry several fingers.
        all->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { allTouches += int(t.size()); };
        d->addEventListenerWithSceneGraphPriority(all, this);
    }
    // One tap can be counted in more than one of the three ways, so the sum tells whether anything
    // came through, not how many taps did.
    int reached() const { return singleTouches + allTouches + buttonHits; }
    int singleTouches = 0, allTouches = 0, buttonHits = 0;
};

namespace popuptest {

inline engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

// Replaces the running scene with a fresh probe scene and waits until it runs.
inline PopupProbeLayer* enterProbe(GameHarness& h) {
    engine::Director::getInstance()->replaceScene(PopupProbeLayer::createScene());
    EXPECT_TRUE(h.runUntilScene("PopupProbeLayer", 5));
    return static_cast<PopupProbeLayer*>(h.layer());
}

// Goes depth first with parents before children and tests the root itself too. Subclasses of T
// match, and a null root gives an empty list.
template <class T>
std::vector<T*> findAll(engine::Node* root) {
    std::vector<T*> out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    if (root) walk(root);
    return out;
}

// Looks at direct children of the scene alone, unlike findAll(), and gives 0 when no scene is
// running.
template <class T>
int countOnScene() {
    int n = 0;
    if (engine::Scene* s = runningScene())
        for (engine::Node* c : s->getChildren()) n += dynamic_cast<T*>(c) ? 1 : 0;
    return n;
}

// Half the content size is the middle in the node's own coordinates, (75, 75) for a 150 x 150
// picture, so the result does not depend on the anchor point.
inline engine::Vec2 worldCentre(const engine::Node* n) {
    engine::Size cs = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(cs.width / 2, cs.height / 2));
}

inline void tapAt(GameHarness& h, const engine::Vec2& p) { h.tap(p.x, p.y); }

// Counts whole lines that are equal to `line`; a line that merely contains the text is not
// counted.
inline int countLines(GameHarness& h, const std::string& line) {
    auto l = h.logLines();
    return int(std::count(l.begin(), l.end(), line));
}

// Times of every record of this kind and text, in order.
inline std::vector<double> timesOf(GameHarness& h, const std::string& kind, const std::string& text) {
    // Times are on the harness clock, so a caller subtracts its own start time to get an offset.
    std::vector<double> out;
    for (const auto& r : h.records())
        if (r.kind == kind && r.text == text) out.push_back(r.t);
    return out;
}

}  // namespace popuptest
