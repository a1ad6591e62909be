#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/texture/Texture2D.h"
#include "frame/ActorSprite.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "harness/GameHarness.h"
#include "hubs/history_main.h"

// Helpers shared by the album, kitchen and counter tests.
namespace hubstage {

constexpr double kFrame = 1.0 / 60;

inline engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

inline GameHarness::Options screen(float width, const std::string& lang = "en") {
    GameHarness::Options o;
    o.width = width;
    o.lang = lang;
    return o;
}

// Puts a fresh T on stage through its loader and waits for the fade to end; returns the
// time T entered the stage.
template <class T>
double enter(GameHarness& h) {
    h.clearRecords();
    engine::Director::getInstance()->replaceScene(LoadingScene<T>::scene());
    EXPECT_TRUE(h.runUntilScene(T::kName, 5)) << T::kName;
    return h.timeOf("scene", T::kName);
}

inline void stepTo(GameHarness& h, double t) {
    while (h.time() + kFrame / 2 < t) h.frames(1);
}

inline engine::Vec2 centre(const engine::Node* n) {
    const engine::Size& s = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

inline void tapNode(GameHarness& h, const engine::Node* n) {
    engine::Vec2 p = centre(n);
    h.tap(p.x, p.y);
}

template <class T>
std::vector<T*> findAll(engine::Node* root) {
    std::vector<T*> out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (T* t = dynamic_cast<T*>(n)) out.push_back(t);
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    if (root) walk(root);
    return out;
}

// Whether the sprite shows the picture at `path`.
inline bool shows(const engine::Sprite* s, const std::string& path) {
    if (!s || !s->getTexture()) return false;
    const std::string& p = s->getTexture()->getPath();
    return p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0;
}

// The sprites under root that show `path`.
inline std::vector<engine::Sprite*> showing(engine::Node* root, const std::string& path) {
    std::vector<engine::Sprite*> out;
    for (engine::Sprite* s : findAll<engine::Sprite>(root))
        if (shows(s, path)) out.push_back(s);
    return out;
}

inline int count(const std::vector<std::string>& v, const std::string& x) {
    return int(std::count(v.begin(), v.end(), x));
}

inline std::string label(const ActorSprite* a, const char* instance) {
    return a && a->movie && a->movie->lwf ? a->movie->lwf->currentLabel(instance) : "";
}

// A greeting actor's voice pattern: c = lrand48() % 2 picks a pattern, k = lrand48() % its
// variants, then the language index (1 for Korean only).
struct VoicePatterns {
    const char* pattern[2];
    int variants[2];
};

// The voice files' last number by "language" code: 1 for Korean only.
struct VoiceLanguage {
    const char* lang;
    int index;
};
constexpr VoiceLanguage kVoiceLanguages[] = {{"en", 0}, {"ko", 1}, {"zh", 0}};

// Taps the actor `taps` times, each after reseeding lrand48 with a known seed, and checks that
// each tap plays the file the two draws name, cuts the actor's previous voice and nothing else.
inline void expectVoices(GameHarness& h, ActorSprite* actor, const VoicePatterns& v, int languageIndex, int taps = 8) {
    ASSERT_NE(actor, nullptr);
    for (int i = 0; i < taps; ++i) {
        const long seed = 1000 + 37 * i;
        srand48(seed);
        const int c = int(lrand48() % 2);
        const int k = int(lrand48() % v.variants[c]);
        char want[128];
        std::snprintf(want, sizeof want, v.pattern[c], k, languageIndex);
        const unsigned before = actor->lastVoiceId;
        h.clearRecords();
        const size_t calls = h.audio()->calls.size();
        srand48(seed);
        tapNode(h, actor);
        EXPECT_EQ(h.sounds(), std::vector<std::string>{want}) << "tap " << i;
        std::vector<unsigned> stopped;
        for (size_t j = calls; j < h.audio()->calls.size(); ++j)
            if (h.audio()->calls[j].op == "effect-stop") stopped.push_back(h.audio()->calls[j].id);
        // the first voice stops nothing; later ones stop only this actor's last voice
        EXPECT_EQ(stopped, before ? std::vector<unsigned>{before} : std::vector<unsigned>{}) << "tap " << i;
    }
}

inline engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
inline int stored(const char* key) { return store()->getIntegerForKey(key); }
inline void setStored(const char* key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

inline bool popupOpen() { return Management::isPopupOpen(); }

// The albums on the running scene.
inline std::vector<history_main*> albums() {
    std::vector<history_main*> out;
    if (engine::Scene* s = running())
        for (engine::Node* c : s->getChildren())
            if (auto* a = dynamic_cast<history_main*>(c)) out.push_back(a);
    return out;
}
inline history_main* album() {
    auto all = albums();
    return all.empty() ? nullptr : all.front();
}

// Taps a hub's album button (at (150, H - 50) in every hub) and waits for the book to land.
inline history_main* openAlbum(GameHarness& h) {
    h.tap(150, 768 - 50);
    h.step(0.9);
    return album();
}

}  // namespace hubstage
