/*
 * Runs the intro and ending scenes of game 2 on a simulated clock and compares positions, movie
 * labels, sounds, stored coins and scene changes with the moment each is due. A test takes the
 * scene's arrival as t0 and steps to offsets from it, often a frame before and a frame after an
 * event, so that a "not yet" check and a "now" check enclose it. Clearing the records between
 * phases keeps earlier sounds and scenes out of later checks. The last test joins counter, intro,
 * till and ending into one run on one store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game2Support.h"
#include "engine/lwf/LWF.h"
#include "frame/popup_result.h"
#include "games/game2/game2_ending.h"
#include "games/game2/game2_intro.h"
#include "games/game2/game2_stage.h"
#include "hubs/counter_main.h"

using namespace game2test;
using engine::Vec2;

namespace {

constexpr float H = 768;
const char* const kClick = "snd/sfx/pop_small.mp3";

// Reads the label the waiter instance stands on at this moment, so the node's movie must be loaded
// already.
std::string waiterLabel(engine::LWFNode* waiter) { return waiter->lwf->currentLabel(game2::kWaiterInstance); }

// Looks at direct children of the running scene alone; a popup nested deeper would not count. Each
// comparison adds 0 or 1.
int resultPopups() {
    int n = 0;
    for (engine::Node* c : running()->getChildren()) n += dynamic_cast<popup_result*>(c) != nullptr;
    return n;
}

}  // namespace

TEST(Game2Intro, TheWaiterSpeaksAndTheBagDropsAt1sAndTheTillFollowsAt4Point5s) {
    for (const VoiceLanguage& c : kVoiceLanguages) {
        SCOPED_TRACE(c.lang);
        // A new harness per language, since the language is given at launch and the voice file
        // ends in its index.
        GameHarness h(screen(1366, c.lang));
        const double t0 = arrive<game2_intro>(h);
        // Drops what the arrival recorded, so that the empty sound list just before 1 s speaks for
        // the intro alone.
        h.clearRecords();
        game2_intro* intro = game2_intro::sharedgame2_intro();
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->waiterMovie->getPosition(), Vec2(1366 / 2 - 200, H / 2 + 300));
        EXPECT_EQ(waiterLabel(intro->waiterMovie), "breath");
        const Vec2 bagAt(1366 / 2 + 165, H / 2 - 35);
        EXPECT_EQ(intro->bag->getPosition(), bagAt);
        EXPECT_EQ(intro->bag->getLocalZOrder(), 11);
        // One frame short of 1 s the bag is hidden and nothing has sounded; the very next frame
        // brings both.
        stepTo(h, t0 + 1 - kFrame);
        EXPECT_FALSE(intro->bag->isVisible());
        EXPECT_TRUE(h.sounds().empty());
        h.frames(1);
        EXPECT_TRUE(intro->bag->isVisible());
        const std::string voice = "snd/waiter/waiter_game2_intro_2_" + std::to_string(c.index) + ".mp3";
        EXPECT_EQ(h.sounds(), std::vector<std::string>{voice});
        EXPECT_NEAR(h.timeOf("sound", voice) - t0, 1, 1e-6);
        // By 1.35 s the bag has come to rest 10 points lower, from (848, 349) to (848, 339).
        stepTo(h, t0 + 1.35 + kFrame);
        EXPECT_EQ(intro->bag->getPosition(), bagAt - Vec2(0, 10));
        stepTo(h, t0 + 4.5 + kFrame);
        EXPECT_NEAR(h.timeOf("scene", "LoadingScene<game2_main>") - t0, 4.5, 1.5 * kFrame);
        EXPECT_TRUE(h.runUntilScene("game2_main", 3));
        // The shared pointer is null once the till has the stage, so intro must not be used from
        // here on.
        EXPECT_EQ(game2_intro::sharedgame2_intro(), nullptr);
    }
}

TEST(Game2Intro, KeysOnlyClickAndTheBackButtonLeavesWithoutTheTill) {
    GameHarness h;
    const double t0 = enter<game2_intro>(h);
    h.back();
    h.back();
    EXPECT_EQ(count(h.sounds(), kClick), 2);
    h.tap(50, H - 50);
    ASSERT_TRUE(h.runUntilScene("counter_main", 3));
    // Leaving has to happen before 4.5 s, or the intro's own timer would have asked for the till
    // first.
    EXPECT_LT(h.time() - t0, 4.5);
    // Five more seconds carry the clock past 4.5 s, where a timer that outlived the intro would
    // show up. The search matches the till's loader as well as the till.
    h.step(5);
    for (const std::string& s : h.scenes()) EXPECT_EQ(s.find("game2_main"), std::string::npos) << s;
}

TEST(Game2IntroAndEnding, TheWaiterGoesBackToBreathingAfterEachLabel) {
    GameHarness h;
    enter<game2_intro>(h);
    game2_intro* intro = game2_intro::sharedgame2_intro();
    h.clearRecords();
    // Called directly, ahead of the intro's own 1 s mark, to follow one gesture from start to end.
    intro->setHand();
    EXPECT_EQ(waiterLabel(intro->waiterMovie), "hand_up");
    h.step(0.4 + kFrame);
    EXPECT_TRUE(h.soundPlayed("snd/waiter/waiter_game2_intro_2_0.mp3"));  // setSmile 0.4 s later
    h.step(1);
    EXPECT_TRUE(h.logged("hand_up_done"));
    EXPECT_EQ(waiterLabel(intro->waiterMovie), "breath");

    const double t0 = arrive<game2_ending>(h);
    game2_ending* ending = game2_ending::sharedgame2_ending();
    stepTo(h, t0 + 1.5 + kFrame);
    EXPECT_EQ(waiterLabel(ending->waiterMovie), "smile");
    h.step(1.6);
    EXPECT_EQ(waiterLabel(ending->waiterMovie), "breath");
    // The label name alone would also match a movie stopped on "breath"; this makes sure it is
    // running.
    EXPECT_TRUE(ending->waiterMovie->lwf->isLabelPlaying(game2::kWaiterInstance));
}

TEST(Game2Ending, SoldSmileRewardAndBackToTheCounterAtTheirTimes) {
    const struct {
        int money, after;
    } purses[] = {{0, 3}, {INT_MAX - 1, INT_MAX}};
    // The reward is 3 coins, so 0 becomes 3, while INT_MAX - 1 stops at INT_MAX instead of
    // overflowing.
    for (const auto& p : purses) {
        SCOPED_TRACE(p.money);
        GameHarness h(screen(1366));
        Management::sharedManagement()->hasCake = true;
        setStored("money", p.money);
        // Foretells the voice: the first draw after seeding gives k from 0 to 2, and seeding again
        // lets the ending make the same draw. A random draw added before the voice would break
        // this.
        srand48(11);
        const int k = int(lrand48() % 3);
        srand48(11);
        const double t0 = arrive<game2_ending>(h);
        // The cake is gone on arrival, well before the coins are paid at 4.5 s.
        EXPECT_FALSE(Management::sharedManagement()->hasCake);
        game2_ending* ending = game2_ending::sharedgame2_ending();
        ASSERT_NE(ending, nullptr);
        const Vec2 signAt(1366 / 2 + 140, H / 2 - 40);
        EXPECT_EQ(ending->soldSign->getPosition(), signAt);
        stepTo(h, t0 + 0.5 - kFrame);
        EXPECT_FALSE(ending->soldSign->isVisible());
        h.frames(1);
        EXPECT_TRUE(ending->soldSign->isVisible());
        stepTo(h, t0 + 0.65 + kFrame);
        EXPECT_EQ(ending->soldSign->getPosition(), signAt - Vec2(0, 10));

        const std::string voice = "snd/waiter/waiter_clear_" + std::to_string(k) + "_0.mp3";
        stepTo(h, t0 + 1.5 + kFrame);
        EXPECT_NEAR(h.timeOf("sound", voice) - t0, 1.5, 1e-6);
        EXPECT_EQ(waiterLabel(ending->waiterMovie), "smile");

        // The popup and the coins belong to the same frame: one frame earlier there is neither.
        stepTo(h, t0 + 4.5 - kFrame);
        EXPECT_EQ(resultPopups(), 0);
        EXPECT_EQ(stored("money"), p.money);
        h.frames(1);
        EXPECT_EQ(resultPopups(), 1);
        EXPECT_EQ(stored("money"), p.after);
        h.back();  // the key still only clicks under the popup
        stepTo(h, t0 + 10.5 - kFrame);
        EXPECT_EQ(h.sceneName(), "game2_ending");
        h.frames(2);
        EXPECT_TRUE(h.runUntilScene("counter_main", 3));
        EXPECT_NEAR(h.timeOf("scene", "LoadingScene<counter_main>") - t0, 10.5, 1.5 * kFrame);
        // Checked again after leaving, so that a second payment on the way out would show: 3 must
        // not have become 6.
        EXPECT_EQ(stored("money"), p.after);
    }
}

TEST(Game2Ending, LeavingBefore4Point5sForfeitsTheCoinsWithTheCakeAlreadySold) {
    GameHarness h;
    Management::sharedManagement()->hasCake = true;
    const double t0 = enter<game2_ending>(h);
    h.back();
    EXPECT_EQ(h.sceneName(), "game2_ending");  // the key only clicks
    // A tenth of a second before the reward is due.
    stepTo(h, t0 + 4.4);
    h.tap(50, H - 50);
    ASSERT_TRUE(h.runUntilScene("counter_main", 3));
    // Steps past 4.5 s, when a reward still pending would be paid.
    h.step(1);
    EXPECT_EQ(stored("money"), 0);
    // The popup logs its destruction, so with the scene gone this silence means that none was
    // made.
    EXPECT_FALSE(h.logged("popup_result::~popup_result()"));
    EXPECT_FALSE(Management::sharedManagement()->hasCake);
    EXPECT_TRUE(showing(h.layer(), "img/counter/vorlin_counter_bg04.png").empty());
}

TEST(Game2Ending, TheSoldSignSpeaksChineseOnlyForLanguage2) {
    // A stored 9 picks the same sign as 2, so values above the range count as the last language.
    const struct {
        const char* lang;
        int stored;  // written after the launch, -100 to keep the device's
        const char* sign;
    } cases[] = {{"en", -100, "img/game_02/vorlin_game02_sold.png"},
                 {"ko", -100, "img/game_02/vorlin_game02_sold.png"},
                 {"zh", -100, "img/game_02/vorlin_game02_sold_2.png"},
                 {"en", 9, "img/game_02/vorlin_game02_sold_2.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.stored));
        GameHarness h(screen(1024, c.lang));
        // Has to come after the launch and before the ending is entered, which chooses the sign's
        // picture.
        if (c.stored != -100) setStored("language", c.stored);
        enter<game2_ending>(h);
        EXPECT_TRUE(shows(game2_ending::sharedgame2_ending()->soldSign, c.sign));
    }
}

// The whole road from the counter's till back to the counter, on a fresh store.
TEST(Game2Road, FromTheTillToTheCounterSellsTheCakeAndPays3Coins) {
    GameHarness h(screen(1366));
    Management::sharedManagement()->hasCake = true;
    enter<counter_main>(h);
    // This picture stands on the counter while there is a cake; its absence at the end shows the
    // sale.
    ASSERT_EQ(showing(h.layer(), "img/counter/vorlin_counter_bg04.png").size(), 1u);
    h.tap(1366 / 2.0f + 110, H / 2 - 60);
    ASSERT_TRUE(h.runUntilScene("game2_intro", 4));
    ASSERT_TRUE(h.runUntilScene("game2_main", 8));
    for (int i = 0; i < game2_main::kServed; ++i) {
        SCOPED_TRACE(i);
        // Each customer gets a tray of their own, so the coins must be looked up anew after every
        // payment.
        waitForTray(h);
        payRight(h);
    }
    ASSERT_TRUE(h.runUntilScene("game2_ending", 10));
    EXPECT_FALSE(Management::sharedManagement()->hasCake);
    // The ending holds the stage for 10.5 s, hence the longer limit.
    ASSERT_TRUE(h.runUntilScene("counter_main", 14));
    EXPECT_TRUE(showing(h.layer(), "img/counter/vorlin_counter_bg04.png").empty());
    EXPECT_EQ(stored("money"), 3);
    // Each right payment moves the row on by one, from 0 to 3.
    EXPECT_EQ(stored("game2_idx"), 3);
    std::vector<std::string> events;
    // Keeps the lines that begin with trackEvent; the whole road may send just one.
    for (const auto& line : h.bridgeLines())
        if (line.rfind("trackEvent", 0) == 0) events.push_back(line);
    EXPECT_EQ(events, std::vector<std::string>{"trackEvent (I)V 2"});
    EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<counter_main>", "counter_main",
                                                    "LoadingScene<game2_intro>", "game2_intro",
                                                    "LoadingScene<game2_main>", "game2_main",
                                                    "LoadingScene<game2_ending>", "game2_ending",
                                                    "LoadingScene<counter_main>", "counter_main"}));
}
