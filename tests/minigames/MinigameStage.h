#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/platform/Platform.h"
#include "frame/LoadingScene.h"
#include "harness/GameHarness.h"

// Helpers shared by the minigames' tests.
namespace minigamestage {

// Brings minigame T on stage through its loader; the time it took the stage, -1 if it did not.
template <class T>
double enter(GameHarness& h) {
    engine::Director::getInstance()->replaceScene(LoadingScene<T>::scene());
    if (!h.runUntilScene(T::kName, 3)) return -1;
    return h.timeOf("scene", T::kName);
}

// Runs frames until the clock reaches t (within a tenth of a frame).
inline void stepTo(GameHarness& h, double t) {
    while (h.time() < t - engine::Platform::kFrame / 10) h.frames(1);
}

// Runs frames until done() or maxSeconds pass; true on success.
template <class F>
bool runUntil(GameHarness& h, F done, double maxSeconds) {
    const double end = h.time() + maxSeconds;
    while (!done()) {
        if (h.time() > end) return false;
        h.frames(1);
    }
    return true;
}

// One finger down at the first point, moved through the others (a frame each), lifted.
inline void rub(GameHarness& h, const std::vector<engine::Vec2>& points) {
    h.touchDown(0, points[0].x, points[0].y);
    h.frames(1);
    for (size_t i = 1; i < points.size(); ++i) {
        h.touchMove(0, points[i].x, points[i].y);
        h.frames(1);
    }
    h.touchUp(0, points.back().x, points.back().y);
    h.frames(1);
}

// The node and everything below it.
inline size_t countNodes(const engine::Node* n) {
    size_t c = 1;
    for (const engine::Node* child : n->getChildren()) c += countNodes(child);
    return c;
}

template <class T>
std::vector<T*> childrenOf(const engine::Node* parent) {
    std::vector<T*> out;
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

// Sound effects recorded since record index `from`, in order.
inline std::vector<std::string> soundsSince(const GameHarness& h, size_t from) {
    std::vector<std::string> out;
    const auto& r = h.records();
    for (size_t i = from; i < r.size(); ++i)
        if (r[i].kind == "sound") out.push_back(r[i].text);
    return out;
}

}  // namespace minigamestage
