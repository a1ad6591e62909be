#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../hubs/album/HubStage.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItemToggle.h"
#include "frame/Settings.h"
#include "frame/popup_info.h"
#include "games/game2/game2_main.h"
#include "games/game2/game2_npc.h"

// Helpers of the game 2 tests: the till on stage, its coins, its knob and what it shows.
namespace game2test {

using namespace hubstage;

inline game2_main* till() { return game2_main::sharedgame2_main(); }

// The text of the first label under n, "" without one.
inline std::string labelText(engine::Node* n) {
    auto labels = findAll<engine::Label>(n);
    return labels.empty() ? "" : labels.front()->getString();
}

inline std::vector<engine::MenuItemToggle*> coins() {
    return till() && till()->moneyPop ? findAll<engine::MenuItemToggle>(till()->moneyPop)
                                      : std::vector<engine::MenuItemToggle*>{};
}

// The nth toggle (in order of creation) of the value.
inline engine::MenuItemToggle* coin(int value, int nth = 0) {
    for (engine::MenuItemToggle* t : coins())
        if (t->getTag() == value && nth-- == 0) return t;
    return nullptr;
}

// Coins that make up the change (largest first), as (value, nth) pairs of the tray.
inline std::vector<std::pair<int, int>> coinsFor(int change) {
    std::vector<std::pair<int, int>> out;
    const struct {
        int value, count;
    } stock[] = {{100, 1}, {50, 1}, {20, 2}, {10, 2}, {5, 1}, {1, 5}};
    for (const auto& s : stock)
        for (int n = 0; n < s.count && change >= s.value; ++n) {
            out.push_back({s.value, n});
            change -= s.value;
        }
    return out;
}

// Puts a fresh T on stage through its loader and returns as soon as it takes the stage (its
// timers start then, while it still fades in); returns that time.
template <class T>
double arrive(GameHarness& h) {
    h.clearRecords();
    engine::Director::getInstance()->replaceScene(LoadingScene<T>::scene());
    for (int i = 0; i < 300 && h.timeOf("scene", T::kName) < 0; ++i) h.frames(1);
    const double t = h.timeOf("scene", T::kName);
    EXPECT_GE(t, 0) << T::kName;
    return t;
}

// The help popups on the running scene.
inline std::vector<popup_info*> helpPopups() {
    std::vector<popup_info*> out;
    if (engine::Scene* s = running())
        for (engine::Node* c : s->getChildren())
            if (auto* p = dynamic_cast<popup_info*>(c)) out.push_back(p);
    return out;
}

// Taps the OK button of the help popup shown.
inline void tapHelpOk(GameHarness& h) {
    auto popups = helpPopups();
    ASSERT_EQ(popups.size(), 1u);
    auto items = findAll<engine::MenuItemImage>(popups.front());
    ASSERT_EQ(items.size(), 1u);
    tapNode(h, items.front());
}

inline bool musicPlaying() { return engine::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying(); }
inline bool animating() { return engine::Director::getInstance()->isAnimating(); }

// Steps until the tray is open and the knob stands at rest; the time it took.
inline double waitForTray(GameHarness& h, double maxSeconds = 12) {
    const double start = h.time();
    const engine::Vec2 rest(h.layer()->getContentSize().width / 2 + 145, 100);
    while (h.time() - start < maxSeconds) {
        if (till() && till()->popState == game2_main::kPopOpen && till()->knob->getPosition() == rest &&
            !coins().empty())
            return h.time() - start;
        h.frames(1);
    }
    ADD_FAILURE() << "the tray did not open";
    return -1;
}

// The change the customer waits for, read from the two bags.
inline int changeShown() {
    return std::stoi(labelText(till()->paymentBag)) - std::stoi(labelText(till()->priceBag));
}

// Toggles the coins of the change shown and presses the knob.
inline void payRight(GameHarness& h) {
    for (auto [value, nth] : coinsFor(changeShown())) {
        engine::MenuItemToggle* t = coin(value, nth);
        ASSERT_NE(t, nullptr) << value << " #" << nth;
        tapNode(h, t);
    }
    tapNode(h, till()->knob);
}

// The till on stage from its loader; `prepare` runs on the fresh store before it is built.
struct Till {
    explicit Till(const GameHarness::Options& o = GameHarness::Options(), const std::function<void()>& prepare = {},
                  long seed = 7)
        : h(o) {
        if (prepare) prepare();
        srand48(seed);
        t0 = enter<game2_main>(h);
    }
    GameHarness h;
    double t0 = -1;

    double waitForTray() { return game2test::waitForTray(h); }
    void toggle(int value, int nth = 0) {
        engine::MenuItemToggle* t = coin(value, nth);
        ASSERT_NE(t, nullptr) << value << " #" << nth;
        tapNode(h, t);
    }
    void pressKnob() { tapNode(h, till()->knob); }
    int changeShown() const { return game2test::changeShown(); }
    void payRight() { game2test::payRight(h); }
};

}  // namespace game2test
