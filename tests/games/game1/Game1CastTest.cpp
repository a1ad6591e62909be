// Game 1's chef, sous-chef and shelf box on their own.
#include <gtest/gtest.h>

#include "Game1Stage.h"
#include "engine/lwf/LWF.h"
#include "games/game1/game1_chef.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_suchef.h"
#include "games/game1/game_1_item.h"
#include "hubs/kitchen_main.h"

using namespace game1stage;
using engine::Vec2;

TEST(Game1Cast, TheChefsRaisedHandStaysUpUntilAnotherLabelAndHisDownedHandBreathes) {
    GameHarness h;
    // The chef needs a running scene to hang in; the kitchen serves here, so game 1's own scene
    // plays no part.
    enter<kitchen_main>(h);
    game1_chef* chef = game1_chef::gameWithName("lwf/game_01_chef/game_01_chef.lwf", 350, 480);
    running()->addChild(chef);
    chef->playLabel(game1_chef::kInstance, "hand_up");
    h.step(1.0);
    EXPECT_EQ(label(chef, game1_chef::kInstance), "hand_breath");
    // The label must outlast a long wait, which shows that the raised hand does not sink by
    // itself.
    h.step(4.5);
    EXPECT_EQ(label(chef, game1_chef::kInstance), "hand_breath");
    chef->playLabel(game1_chef::kInstance, "hand_down");
    h.step(1.0);
    // hand_down likewise runs over into a resting label, this time the plain breath.
    EXPECT_EQ(label(chef, game1_chef::kInstance), "breath");
    h.step(4.5);
    EXPECT_EQ(label(chef, game1_chef::kInstance), "breath");
}

TEST(Game1Cast, TheSousChefsHiddenWalkAlreadyRunsAndHisWritingLoops) {
    GameHarness h;
    enter<kitchen_main>(h);
    game1_suchef* suchef = game1_suchef::gameWithName("lwf/game_01_suchef/game_01_suchef.lwf", 350, 450);
    running()->addChild(suchef);
    EXPECT_TRUE(suchef->movie->isVisible());
    EXPECT_FALSE(suchef->walkMovie->isVisible());
    // The walk movie takes its height from the position handed in, but its x is 0 and not 350.
    EXPECT_EQ(suchef->walkMovie->getPosition(), Vec2(0, 450));
    EXPECT_EQ(suchef->walkMovie->getLocalZOrder(), 2);
    EXPECT_EQ(suchef->movie->getLocalZOrder(), 1);
    h.step(2.5);
    EXPECT_TRUE(suchef->walkMovie->lwf->isLabelPlaying(game1_suchef::kWalkInstance));  // walks on, unseen
    suchef->playLabel(game1_suchef::kInstance, "write");
    // Four seconds on, the label is still write and still playing, so it neither stops nor passes
    // into another label.
    h.step(4);
    EXPECT_EQ(label(suchef, game1_suchef::kInstance), "write");
    EXPECT_TRUE(suchef->movie->lwf->isLabelPlaying(game1_suchef::kInstance));
}

// The inner block ends the first game before the second harness is built.
TEST(Game1Cast, ABoxStartsADragOnlyForATouchInsideWithTheShopLive) {
    {
        GameHarness h;
        enter<kitchen_main>(h);
        game_1_item* box = game_1_item::gameWithName("img/game_01/vorlin_game01_box_07.png");
        box->foodId = 7;
        box->setPosition(500, 400);
        running()->addChild(box);
        h.clearRecords();
        engine::Touch inside(0, Vec2(500, 400));
        // The kitchen is running here, so there is no shop to drag in. The box still claims the
        // touch but stays silent.
        EXPECT_TRUE(box->onTouchBegan(&inside, nullptr));  // taken, and nothing else
        EXPECT_TRUE(h.sounds().empty());
    }
    GameHarness h;
    enter<game1_play_main>(h);
    game1_play_main* shop = game1_play_main::sharedgame1_play_main();
    h.clearRecords();
    h.tap(200, 200);  // no box there
    EXPECT_FALSE(shop->isDragging);
    EXPECT_EQ(shop->dragFoodId, 0);
    EXPECT_TRUE(h.sounds().empty());
    game_1_item* b20 = nullptr;
    // The box is looked up by its food number, so the test does not depend on the order of the
    // shelf.
    for (game_1_item* b : findAll<game_1_item>(shop))
        if (b->foodId == 20) b20 = b;
    ASSERT_NE(b20, nullptr);
    Vec2 p = centre(b20);
    // 100 points above the centre is already outside the box.
    engine::Touch outside(5, Vec2(p.x, p.y + 100));
    EXPECT_FALSE(b20->onTouchBegan(&outside, nullptr));
    h.tap(p.x, p.y);
    // The box passes its foodId on to the shop, and the same number picks the sound, food_20_0.
    // The number is still set after the finger has lifted.
    EXPECT_EQ(shop->dragFoodId, 20);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/suchef/food_20_0.mp3"});
}
