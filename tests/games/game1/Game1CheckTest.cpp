// Game 1's check and result: the ticks, the dish or the angry chef, the reward and the progression.
#include <gtest/gtest.h>

#include <climits>

#include "Game1Stage.h"
#include "games/game1/game1_chef.h"
#include "games/game1/game1_main.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_popup.h"
#include "games/game1/game1_result.h"
#include "games/game1/game1_suchef.h"
#include "games/game1/game_1_item.h"

using namespace game1stage;
using engine::Vec2;

namespace {

// Runs game 1's check scene on the harness clock and compares sounds, log lines, nodes and stored
// values with a timetable counted from t0, the moment the scene is entered. The tests that start
// at the check first seed dish, level and basket, because the scene judges what it finds there.
// They then step to moments just before or after an expected change, and popup() tells whether the
// ticking is still going on. The last test seeds no dish and reaches the check through the order
// and the shop, so it also covers the hand-over between the three scenes.
game1_result* result() { return game1_result::sharedgame1_result(); }

// Looked up afresh in the running scene at each call, so a null result means that the list has
// closed, which is how the first test sees the verdict.
game1_popup* popup() {
    auto all = findAll<game1_popup>(running());
    return all.empty() ? nullptr : all.front();
}

}  // namespace

TEST(Game1Check, AFullBasketIsTickedOffOneByOneThenTheDishComesOut) {
    GameHarness h;
    setGame(7, 3);
    // The foods lie in the reverse of the dish's row {8, 10, 14, 23, 5}. The voices and ticks
    // below must follow the row, not the order of the basket.
    setBasket({5, 23, 14, 10, 8});
    const double t0 = enter<game1_result>(h);
    stepTo(h, t0 + 2.1);
    EXPECT_EQ(result()->suchef->getPosition(), Vec2(1024 / 2 - 185, 768 / 2 - 60));
    EXPECT_EQ(result()->basket->getChildrenCount(), 5u);  // the five foods in it

    stepTo(h, t0 + 5.5);
    EXPECT_NEAR(h.timeOf("sound", "snd/chef/chef_check_0.mp3") - t0, 2.2, kFrame);
    ASSERT_NE(popup(), nullptr);
    const std::vector<int> row = {8, 10, 14, 23, 5};
    const float widths[] = {0.6f, 0.35f, 0.6f, 0.6f, 0.35f};
    // The last of five ticks falls at 8 + 4 * 4 = 24 and the verdict at 26.5, so at 26 the list is
    // complete and still open.
    stepTo(h, t0 + 26);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(soundsFrom(h, "snd/chef/food_"), foodVoices(row));
    auto lines = showing(popup()->panel, "img/game_01/game_01_line_0.png");
    ASSERT_EQ(lines.size(), 5u);
    const float ph = popup()->panel->getContentSize().height;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // Each food takes four seconds, voice first and tick two seconds later: k = 2 is named at
        // 14 and ticked at 16.
        EXPECT_NEAR(h.timeOf("sound", foodVoices({row[k]})[0]) - t0, 6 + 4.0 * k, kFrame);
        EXPECT_NEAR(h.timeOf("log", "CheckIdx [" + std::to_string(k) + "] ok") - t0, 8 + 4.0 * k, kFrame);
        // Rows are 50 apart, starting 150 below the panel's top, so the fifth line sits at ph -
        // 350. The index works only while showing() returns the lines in row order.
        EXPECT_FLOAT_EQ(lines[k]->getPositionY(), ph - 150 - 50 * k);
        EXPECT_FLOAT_EQ(lines[k]->getScaleX(), widths[k]);
    }
    EXPECT_EQ(count(h.sounds(), "snd/sfx/right.mp3"), 5);
    EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 7);  // not before the verdict

    stepTo(h, t0 + 26.6);
    EXPECT_EQ(popup(), nullptr);
    // Dish 7 is the last one, so the next dish wraps round to 1.
    EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 1);
    stepTo(h, t0 + 28.1);
    EXPECT_TRUE(shows(result()->basket, "img/game_01/vorlin_game01_pp07.png"));
    stepTo(h, t0 + 31);
    EXPECT_EQ(label(result()->chef, game1_chef::kInstance), "happy");
    EXPECT_EQ(label(result()->suchef, game1_suchef::kInstance), "happy");
    EXPECT_NEAR(h.timeOf("sound", "snd/sfx/success.mp3") - t0, 26.5 + 4.2, kFrame);
}

// The level moves only when the dish wraps: 3/2 becomes 4/2, 7/1 becomes 1/2, and 7/3 wraps both
// back to 1/1. A basket needs level + 2 foods, hence five, three and four ids in the cases.
TEST(Game1Check, ASuccessPaysThreeCoinsAndAdvancesTheDishAndLevel) {
    struct Case {
        int dish, level;
        std::vector<int> basket;
        int nextDish, nextLevel;
    } cases[] = {
        {7, 3, {5, 23, 14, 10, 8}, 1, 1},
        {7, 1, {14, 10, 8}, 1, 2},
        {3, 2, {28, 27, 5, 4}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dish) + "/" + std::to_string(c.level));
        GameHarness h;
        setGame(c.dish, c.level);
        setStored("money", 10);
        setBasket(c.basket);
        const double t0 = enter<game1_result>(h);
        // Four seconds for each of the level + 2 foods, plus 6.5 around them: 18.5 at level 1,
        // 22.5 at level 2 and 26.5 at level 3.
        const double verdict = 4.0 * (c.level + 2) + 6.5;
        // The two steps bracket the payment, which must come between 6.1 and 6.3 seconds after the
        // verdict.
        stepTo(h, t0 + verdict + 6.1);
        EXPECT_EQ(stored("money"), 10);
        stepTo(h, t0 + verdict + 6.3);
        EXPECT_EQ(stored("money"), 13);
        auto sets = timesOf(h, "store", "set money 13");
        auto flushes = timesOf(h, "store", "flush");
        ASSERT_EQ(sets.size(), 1u);
        // A flush from before the payment proves nothing, so one is required at or after the
        // moment the 13 was set.
        EXPECT_TRUE(std::any_of(flushes.begin(), flushes.end(), [&](double t) { return t >= sets[0]; }));
        EXPECT_EQ(stored("menuIdx"), c.nextDish);
        EXPECT_EQ(stored("materialIdx"), c.nextLevel);
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 8));
        EXPECT_NEAR(h.timeOf("scene", "LoadingScene<kitchen_main>") - t0, verdict + 12.2, 2 * kFrame);
    }
}

// Dish 1 at level 1 asks for 16, 17 and 18. The basket {18, 16} gives ok, wrong, ok, so a food
// counts wherever it lies and one gap is enough to fail.
TEST(Game1Check, AMissingIngredientAngersTheChefAndChangesNothing) {
    struct Case {
        std::vector<int> basket;
        const char* ticks[3];
    } cases[] = {
        {{}, {"wrong", "wrong", "wrong"}},
        {{18, 16}, {"ok", "wrong", "ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basket.size());
        GameHarness h;
        setGame(1, 1);
        setStored("money", 10);
        setBasket(c.basket);
        const double t0 = enter<game1_result>(h);
        // Ten seconds is between the first tick at 8 and the second at 12. The later ticks keeping
        // their times shows that the back key neither stops nor delays the check.
        stepTo(h, t0 + 10);
        h.back();  // only clicks
        h.frames(2);
        EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
        stepTo(h, t0 + 18.6);
        int wrong = 0;
        for (int k = 0; k < 3; ++k) {
            const std::string line = "CheckIdx [" + std::to_string(k) + "] " + c.ticks[k];
            EXPECT_NEAR(h.timeOf("log", line) - t0, 8 + 4.0 * k, kFrame) << line;
            // The std::string is needed because comparing two char pointers would compare
            // addresses, not text.
            wrong += std::string(c.ticks[k]) == "wrong";
        }
        EXPECT_EQ(count(h.sounds(), "snd/sfx/boing_1.mp3"), wrong);
        // Foods that are absent from the basket are named too, so the voices are the same in both
        // cases.
        EXPECT_EQ(soundsFrom(h, "snd/chef/food_"), foodVoices({16, 17, 18}));
        EXPECT_TRUE(result()->angryChef->isVisible());
        EXPECT_FALSE(result()->chef->isVisible());
        EXPECT_EQ(label(result()->angryChef, game1_chef::kInstance), "angry");
        EXPECT_EQ(label(result()->suchef, game1_suchef::kInstance), "sad");
        EXPECT_TRUE(h.soundPlayed("snd/chef/chef_wrong_2_0.mp3"));
        EXPECT_TRUE(shows(result()->basket, "img/game_01/vorlin_game01_obj_basket.png"));
        stepTo(h, t0 + 24);
        EXPECT_EQ(label(result()->angryChef, game1_chef::kInstance), "angry");  // keeps it up
        EXPECT_EQ(label(result()->suchef, game1_suchef::kInstance), "sad");
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 5));
        EXPECT_NEAR(h.timeOf("scene", "LoadingScene<kitchen_main>") - t0, 18.5 + 7.5, 2 * kFrame);
        EXPECT_NEAR(h.timeOf("log", "CheckIdx [2] " + std::string(c.ticks[2])) - t0, 16, kFrame);
        EXPECT_EQ(stored("money"), 10);
        EXPECT_EQ(stored("menuIdx"), 1);
        EXPECT_EQ(stored("materialIdx"), 1);
    }
}

// Only one coin fits below INT_MAX, so adding three would overflow a signed int. The total must
// stop at INT_MAX instead of turning negative.
TEST(Game1Check, TheRewardSaturatesOnATamperedStore) {
    GameHarness h;
    setGame(1, 1);
    setStored("money", INT_MAX - 1);
    setBasket({16, 17, 18});
    const double t0 = enter<game1_result>(h);
    stepTo(h, t0 + 18.5 + 6.3);
    EXPECT_EQ(stored("money"), INT_MAX);
}

// From the oven to the kitchen again: the chef's order, the shopping, the check, the reward.
TEST(Game1Check, AChildWhoBuysTheRightFoodsIsRewardedAndMovesOnToTheNextDish) {
    GameHarness h;
    setStored("money", 0);
    const double t0 = enter<game1_main>(h);
    // With three foods the balloons come up at 24, and a tap before that would be ignored.
    stepTo(h, t0 + 25);
    tapNode(h, game1_main::sharedgame1_main()->goItem);
    ASSERT_TRUE(h.runUntilScene("game1_play_main", 8));
    game1_play_main* shop = game1_play_main::sharedgame1_play_main();
    // findAll also returns boxes of pages that are not in front, so the right page has to be
    // turned up before its food is dragged.
    auto dropFood = [&](int id) {
        for (game_1_item* b : findAll<game_1_item>(shop))
            if (b->foodId == id) {
                Vec2 p = centre(b);
                h.drag(p.x, p.y, 350, 40, 0.2);
            }
    };
    auto next = [&] {
        h.tap(1024 - 38, 768 / 2);
        // The arrows ignore a press within 0.5 s of the last one, so a shorter wait would lose a
        // page.
        h.step(0.6);
    };
    next();
    next();  // page 3
    dropFood(16);
    next();  // page 4
    dropFood(18);
    dropFood(17);
    // Slots fill in the order of dropping. This differs from the row 16, 17, 18 and must still
    // earn the reward.
    EXPECT_EQ(basket(), (std::vector<int>{16, 18, 17, 0, 0}));
    h.tap(1024 - 50, 768 - 50);
    ASSERT_TRUE(h.runUntilScene("game1_result", 3));
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 40));
    EXPECT_EQ(stored("money"), 3);
    EXPECT_EQ(stored("menuIdx"), 2);
    EXPECT_EQ(stored("materialIdx"), 1);
    // The order scene sends this event on entry. One in the whole round means that the shop and
    // the check add none.
    EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 1"), 1);
    EXPECT_TRUE(h.logged("game1_result::~game1_result()"));
    EXPECT_TRUE(h.logged("game1_main::~game1_main()"));
}
