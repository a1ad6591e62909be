#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/texture/Texture2D.h"
#include "engine/ui/Menu.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "harness/GameHarness.h"
#include "hubs/index_page.h"
#include "hubs/popup_gate.h"

namespace menus {

constexpr double kFrame = 1.0 / 60;

inline engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

// Hands over to a fresh main menu through its loader and stops in the frame the menu takes
// the stage (its fade begins), where its timed steps start counting; returns that time, -1
// when no menu came.
inline double buildMenu(GameHarness& h, bool firstVisit) {
    Management::sharedManagement()->isFirstMenuVisit = firstVisit;
    h.clearRecords();
    engine::Director::getInstance()->replaceScene(LoadingScene<index_page>::scene());
    for (int i = 0; i < 10 && h.timeOf("scene", "index_page") < 0; ++i) h.frames(1);
    return index_page::sharedindex_page() ? h.timeOf("scene", "index_page") : -1;
}

// A later visit of the menu, once its fade has ended and its page is built.
inline index_page* enterMenu(GameHarness& h) {
    buildMenu(h, false);
    h.runUntilScene("index_page", 3);
    h.clearRecords();
    return index_page::sharedindex_page();
}

// Steps frames until a record of `kind` and `text` appears (or `maxSeconds` pass).
inline bool runUntilRecord(GameHarness& h, const std::string& kind, const std::string& text, double maxSeconds) {
    for (double t = 0; t < maxSeconds && h.timeOf(kind, text) < 0; t += kFrame) h.frames(1);
    return h.timeOf(kind, text) >= 0;
}

// Steps frames until `t` (harness time) is reached.
inline void stepTo(GameHarness& h, double t) {
    while (h.time() + kFrame / 2 < t) h.frames(1);
}

// Taps the centre of a node on screen.
inline void tapNode(GameHarness& h, const engine::Node* n) {
    engine::Vec2 p = n->convertToWorldSpaceAR(engine::Vec2(0, 0));
    h.tap(p.x, p.y);
}

// Every node of type T under `root`, depth first.
template <class T>
std::vector<T*> findAll(engine::Node* root) {
    std::vector<T*> out;
    if (!root) return out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (T* t = dynamic_cast<T*>(n)) out.push_back(t);
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(root);
    return out;
}

template <class T>
T* findFirst(engine::Node* root) {
    auto all = findAll<T>(root);
    return all.empty() ? nullptr : all.front();
}

// Whether the sprite shows the picture at `path` (content-relative).
inline bool shows(const engine::Sprite* s, const std::string& path) {
    if (!s || !s->getTexture()) return false;
    const std::string& p = s->getTexture()->getPath();
    return p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0;
}

inline int count(const std::vector<std::string>& v, const std::string& x) {
    return int(std::count(v.begin(), v.end(), x));
}

inline GameHarness::Options lang(const std::string& code) {
    GameHarness::Options o;
    o.lang = code;
    return o;
}

// Waits for the gate's pop-in, then taps its right (or a wrong) answer.
inline void answer(GameHarness& h, popup_gate* gate, bool right) {
    h.step(0.35);
    for (engine::MenuItemFont* item : gate->answers)
        if ((item->getTag() == gate->a * gate->b) == right) {
            tapNode(h, item);
            return;
        }
}

// Lowers the grown-ups' page the way a grown-up does: the button, then the right answer.
inline bool lowerPage(GameHarness& h, index_page* menu) {
    tapNode(h, menu->parentsItem);
    popup_gate* gate = findFirst<popup_gate>(running());
    if (!gate) return false;
    answer(h, gate, true);
    h.step(0.2);
    return menu->isParentsOpen;
}

}  // namespace menus
