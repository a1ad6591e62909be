// Game 1's order scene: the chef's timetable, the balloons and the way to the shop.
#include <gtest/gtest.h>

#include "Game1Stage.h"
#include "engine/ui/Menu.h"
#include "games/game1/game1_chef.h"
#include "games/game1/game1_main.h"
#include "games/game1/game1_suchef.h"

using namespace game1stage;

namespace {

// Follows the chef's order scene along its timetable, from the dish card through the ingredients
// to the two balloons, and then out to the shop or the kitchen. Times count from t0, when the
// scene is entered, or from the tap that starts a replay or the departure. The ingredient list
// starts at 15 seconds and gives each food three, so the balloons come at 15 + 3 * n. Most checks
// step to just before and just after such a moment. Clearing the harness records between phases
// matters, since the sound checks look at all that was recorded since the last clearing.
game1_main* order() { return game1_main::sharedgame1_main(); }

// True only with both balloons up. Its negation would also hold with one showing, so the tests for
// the hidden state look at goItem itself.
bool balloonsShown() { return order()->goItem->isVisible() && order()->againItem->isVisible(); }

// After a rest that outlasts the balloons' pop-up.
void tapBalloon(GameHarness& h, engine::Node* item) {
    // The two frames that follow let the tap be handled before the caller looks at its effect.
    tapNode(h, item);
    h.frames(2);
}

}  // namespace

TEST(Game1Order, AFreshStoreAnnouncesDishOneLevelOneOnItsTimetable) {
    GameHarness h;
    const double t0 = enter<game1_main>(h);
    // Every later moment is an offset from t0, so a negative value has to end the test here.
    ASSERT_GE(t0, 0);
    EXPECT_TRUE(h.logged("menuidx [1] maxMenu[3]"));
    EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 1"), 1);
    EXPECT_EQ(label(order()->chef, game1_chef::kInstance), "breath");

    // The card comes with the dish's voice at 5.5, so it is up by 6.0.
    stepTo(h, t0 + 6.0);
    auto cards = showing(order(), "img/game_01/vorlin_game01_menu_01.png");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->getPosition(), engine::Vec2(1024 / 2 + 300, 768 / 2 + 220));
    EXPECT_EQ(cards[0]->getLocalZOrder(), 12);
    stepTo(h, t0 + 11.0);
    EXPECT_TRUE(showing(order(), "img/game_01/vorlin_game01_menu_01.png").empty());  // gone at 10.95 s

    // Half a second into the first food's turn its card is up. At 17.5 it has gone and the second
    // food is not due until 18, so the member must be null by then and not point at a removed
    // card.
    stepTo(h, t0 + 15.5);
    ASSERT_NE(order()->ingredientCard, nullptr);
    EXPECT_TRUE(shows(order()->ingredientCard, "img/game_01/vorlin_game01_ingr_16.png"));
    stepTo(h, t0 + 17.5);
    EXPECT_EQ(order()->ingredientCard, nullptr);  // on screen for 2.3 s
    stepTo(h, t0 + 19.0);
    EXPECT_EQ(label(order()->suchef, game1_suchef::kInstance), "write");
    EXPECT_EQ(label(order()->chef, game1_chef::kInstance), "hand_breath");
    // Three foods end at 15 + 3 * 3 = 24, and the steps at 23.9 and 24.05 enclose that moment.
    stepTo(h, t0 + 23.9);
    EXPECT_FALSE(order()->goItem->isVisible());
    stepTo(h, t0 + 24.05);
    EXPECT_TRUE(balloonsShown());
    EXPECT_EQ(label(order()->chef, game1_chef::kInstance), "breath");

    struct Cue {
        const char* sound;
        double at;
    } cues[] = {
        {"snd/chef/chef_today_0.mp3", 2.5},    {"snd/sfx/choose.mp3", 3.5},
        {"snd/chef/chef_menu_1_0.mp3", 5.5},   {"snd/chef/chef_choose_1_0.mp3", 7.5},
        {"snd/chef/chef_choose_2_0.mp3", 11.7}, {"snd/chef/food_16_0.mp3", 15},
        {"snd/chef/food_17_0.mp3", 18},         {"snd/chef/food_18_0.mp3", 21},
        {"snd/sfx/mole.mp3", 24},
    };
    for (const Cue& c : cues) EXPECT_NEAR(h.timeOf("sound", c.sound) - t0, c.at, kFrame) << c.sound;
    EXPECT_EQ(soundsFrom(h, "snd/chef/food_"), foodVoices({16, 17, 18}));
    EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 1);
    EXPECT_EQ(store()->getIntegerForKey("materialIdx"), 1);
}

// The row has level + 2 foods, which is the number logged as maxMenu. Four foods put the balloons
// at 27, five at 30 and three at 24. Dish 5's ids are not in ascending order, so the voices must
// keep the order of the row.
TEST(Game1Order, EachLevelNamesItsRowAndShowsTheBalloonsAfterTheLast) {
    struct Case {
        int dish, level;
        std::vector<int> ids;
        double balloons;
        const char* log;
    } cases[] = {
        {1, 2, {16, 17, 18, 6}, 27, "menuidx [1] maxMenu[4]"},
        {5, 3, {23, 2, 5, 3, 21}, 30, "menuidx [5] maxMenu[5]"},
        {4, 1, {11, 12, 30}, 24, "menuidx [4] maxMenu[3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        GameHarness h;
        setGame(c.dish, c.level);
        const double t0 = enter<game1_main>(h);
        EXPECT_TRUE(h.logged(c.log));
        stepTo(h, t0 + c.balloons - 0.1);
        EXPECT_FALSE(order()->goItem->isVisible());
        stepTo(h, t0 + c.balloons + 0.05);
        EXPECT_TRUE(balloonsShown());
        EXPECT_EQ(soundsFrom(h, "snd/chef/food_"), foodVoices(c.ids));
        // Food k is named at 15 + 3k, so the fifth one is heard at 27, three seconds before the
        // balloons.
        for (size_t k = 0; k < c.ids.size(); ++k)
            EXPECT_NEAR(h.timeOf("sound", foodVoices({c.ids[k]})[0]) - t0, 15 + 3.0 * k, kFrame);
    }
}

// Dishes run from 1 to 7, so 0 and -3 are read as 1 and 8 as 7. Level 9 is read as 3, which is why
// each case logs and names five foods.
TEST(Game1Order, AStoreOutsideTheBookIsReadAsTheNearestDishAndLevel) {
    struct Case {
        int stored, dish;
    } cases[] = {{0, 1}, {8, 7}, {-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameHarness h;
        setGame(c.stored, 9);
        const double t0 = enter<game1_main>(h);
        EXPECT_TRUE(h.logged("menuidx [" + std::to_string(c.dish) + "] maxMenu[5]"));
        stepTo(h, t0 + 30.05);
        EXPECT_TRUE(balloonsShown());
        EXPECT_EQ(soundsFrom(h, "snd/chef/food_").size(), 5u);
        EXPECT_EQ(store()->getIntegerForKey("menuIdx"), c.stored);  // read, never written
    }
}

TEST(Game1Order, TheBalloonsAnswerOnlyWhileShownAgainReplaysGoLeavesForTheShop) {
    GameHarness h;
    const double t0 = enter<game1_main>(h);
    // The list is still being read at 20, so these taps land where the balloons will be but must
    // not even click.
    stepTo(h, t0 + 20);
    tapBalloon(h, order()->goItem);
    tapBalloon(h, order()->againItem);
    EXPECT_FALSE(h.soundPlayed("snd/sfx/pop_small.mp3"));

    stepTo(h, t0 + 25);
    // Without this the menu voice of the first reading would still be on record and the check that
    // a replay skips it would fail.
    h.clearRecords();
    const double again = h.time();
    tapBalloon(h, order()->againItem);
    EXPECT_FALSE(order()->goItem->isVisible());
    EXPECT_EQ(h.sounds().front(), "snd/sfx/pop_small.mp3");
    // A replay has no introduction, so the balloons return after 3 * 3 = 9 seconds instead of 24.
    stepTo(h, again + 8.9);
    EXPECT_FALSE(order()->goItem->isVisible());
    stepTo(h, again + 9.1);
    EXPECT_TRUE(balloonsShown());
    EXPECT_EQ(soundsFrom(h, "snd/chef/food_"), foodVoices({16, 17, 18}));
    EXPECT_FALSE(h.soundPlayed("snd/chef/chef_menu_1_0.mp3"));  // the list only

    // One second after the balloons return, so that their pop-up is over and they can be tapped.
    stepTo(h, again + 10);
    h.clearRecords();
    // Draws the two voice numbers in advance and then sets the same seed again, so the scene gets
    // the same values. This holds only while the scene draws the chef's voice first and the
    // sous-chef's second, with no other lrand48 call before them.
    srand48(7);
    const int chefVoice = int(lrand48() % 3), suchefVoice = int(lrand48() % 3);
    srand48(7);
    const double go = h.time();
    tapBalloon(h, order()->goItem);
    tapBalloon(h, order()->goItem);  // hidden now: nothing
    // Comparing the whole list shows that the second tap added neither a click nor another voice.
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"snd/sfx/pop_small.mp3",
                                                    "snd/chef/chef_go_" + std::to_string(chefVoice) + "_0.mp3"}));
    game1_suchef* suchef = order()->suchef;
    // Still at the starting place, 327, right after the tap. The walk comes later, and by 3.1
    // seconds the walking movie has replaced the standing one.
    EXPECT_EQ(suchef->getPositionX(), 1024 / 2 - 185);
    stepTo(h, go + 3.1);
    EXPECT_TRUE(h.soundPlayed("snd/suchef/suchef_go_" + std::to_string(suchefVoice) + "_0.mp3"));
    EXPECT_TRUE(h.soundPlayed("snd/sfx/step.mp3"));
    EXPECT_TRUE(suchef->walkMovie->isVisible());
    EXPECT_FALSE(suchef->movie->isVisible());
    ASSERT_TRUE(h.runUntilScene("game1_play_main", 8));
    EXPECT_NEAR(h.timeOf("scene", "LoadingScene<game1_play_main>") - go, 5.0, 2 * kFrame);
    EXPECT_EQ(h.scenes().front(), "LoadingScene<game1_play_main>");
}

// Pictures and voices choose their variant separately. Chinese takes pictures ending in _2 but
// voices ending in _0, while Korean takes the plain pictures and voices ending in _1.
TEST(Game1Order, ChinesePicturesTakeTheirSecondFormWhileOnlyKoreanVoicesEndInOne) {
    struct Case {
        const char* lang;
        const char* menuCard;
        const char* ingredientCard;
        const char* balloon;
        const char* menuVoice;
        const char* foodVoice;
    } cases[] = {
        {"zh", "img/game_01/vorlin_game01_menu_01_2.png", "img/game_01/vorlin_game01_ingr_16_2.png",
         "img/game_01/vorlin_game01_go_2.png", "snd/chef/chef_menu_1_0.mp3", "snd/chef/food_16_0.mp3"},
        {"ko", "img/game_01/vorlin_game01_menu_01.png", "img/game_01/vorlin_game01_ingr_16.png",
         "img/game_01/vorlin_game01_go.png", "snd/chef/chef_menu_1_1.mp3", "snd/chef/food_16_1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness h(screen(1024, c.lang));
        const double t0 = enter<game1_main>(h);
        // The balloon's picture is already in place at entry, long before the balloon is shown, so
        // no waiting is needed here.
        EXPECT_FALSE(showing(order()->goItem, c.balloon).empty());
        stepTo(h, t0 + 6);
        EXPECT_EQ(showing(order(), c.menuCard).size(), 1u);
        EXPECT_TRUE(h.soundPlayed(c.menuVoice));
        stepTo(h, t0 + 15.5);
        EXPECT_EQ(showing(order(), c.ingredientCard).size(), 1u);
        EXPECT_TRUE(h.soundPlayed(c.foodVoice));
    }
}

TEST(Game1Order, BackButtonAndKeyLeaveForTheKitchenWithoutTouchingTheGame) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "button");
        GameHarness h;
        // Dish 3 and level 2 differ from a fresh store's 1 and 1, so a reset on leaving would be
        // noticed below.
        setGame(3, 2);
        const double t0 = enter<game1_main>(h);
        stepTo(h, t0 + 8);
        if (key) h.back();
        else h.tap(50, 768 - 50);
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
        // Leaving at 8 cuts the timetable short. Thirty more seconds carry the clock past its end
        // at 27, so a step that was still scheduled would have run by now.
        h.step(30);
        EXPECT_EQ(h.sceneName(), "kitchen_main");  // no pending step reaches the shop
        EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 3);
        EXPECT_EQ(store()->getIntegerForKey("materialIdx"), 2);
    }
}
