// Random input on each scene of game 2, where the soak seldom stays long enough: taps on its
// buttons, coins, knob and customer or anywhere, drags, Back keys and background/foreground
// pairs, from a fixed generator. A scene that leaves is entered again.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>

#include "Game2Support.h"
#include "games/game2/game2_ending.h"
#include "games/game2/game2_intro.h"

using namespace game2test;
using engine::Vec2;

namespace {

// An event every 0.3 to 0.8 s; returns the events sent.
int play(GameHarness& h, std::mt19937& rng, int events, const std::function<void()>& enterScene,
         const std::string& scene) {
    auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto target = [&]() {
        std::vector<Vec2> at;
        for (engine::Node* n : findAll<engine::Node>(running()))
            if ((dynamic_cast<engine::MenuItem*>(n) || dynamic_cast<ActorSprite*>(n) || (till() && n == till()->knob)) &&
                n->isVisibleOnStage())
                at.push_back(centre(n));
        if (at.empty() || between(0, 3) == 0) return Vec2(float(between(0, 1023)), float(between(0, 767)));
        return at[size_t(between(0, int(at.size()) - 1))];
    };
    for (int i = 0; i < events; ++i) {
        if (h.sceneName() != scene && !engine::Director::getInstance()->getNextScene()) {
            h.step(1.5);
            if (h.sceneName() != scene) enterScene();
        }
        h.frames(between(20, 50));
        const int roll = between(0, 99);
        if (roll < 70) {
            const Vec2 p = target();
            h.tap(p.x, p.y);
        } else if (roll < 85) {
            const Vec2 p = target();
            h.drag(p.x, p.y, p.x + float(between(-200, 200)), p.y + float(between(-200, 200)), 0.3);
        } else if (roll < 92) {
            h.back();
        } else {
            h.toBackground();
            h.frames(between(1, 60));
            h.toForeground();
        }
        const long long row = Settings::stored(Settings::game2_idx);
        EXPECT_TRUE(row >= 0 && row <= 99) << row;
        EXPECT_GE(Settings::stored(Settings::money), 0);
        if (::testing::Test::HasFailure()) return i;
    }
    return events;
}

}  // namespace

TEST(Game2RandomInput, EverySceneOfTheGameTakesRandomInputAndKeepsItsSettingsInRange) {
    const struct {
        const char* scene;
        std::function<void(GameHarness&)> enter;
    } scenes[] = {
        {"game2_intro", [](GameHarness& h) { enter<game2_intro>(h); }},
        {"game2_main", [](GameHarness& h) { enter<game2_main>(h); }},
        {"game2_ending", [](GameHarness& h) { enter<game2_ending>(h); }},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.scene);
        GameHarness h;
        setStored("money", INT_MAX - 4);  // two rewards reach the top
        std::mt19937 rng(1);
        s.enter(h);
        EXPECT_EQ(play(h, rng, 80, [&] { s.enter(h); }, s.scene), 80);
    }
}
