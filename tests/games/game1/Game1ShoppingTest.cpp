// Game 1's shopping scene: the shelves, the drag into the basket, refresh, arrows and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Game1Stage.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/InputQueue.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_play_pages.h"
#include "games/game1/game_1_item.h"

using namespace game1stage;
using engine::Vec2;

namespace {

// Plays the shopping scene by touch: foods are dragged from the boxes of four pages into the
// basket, which can be emptied, and the go button takes it to the check. Two records have to be
// kept apart. The slots returned by basket() hold each chosen food once and are what the check
// scene receives, while basketFoods holds a sprite for each accepted drop, repeats included. A
// level allows level + 2 different foods. Since a refused food glides back over a short time,
// several tests step to just before and just after the end of that glide.
game1_play_main* shop() { return game1_play_main::sharedgame1_play_main(); }

game_1_item* box(int id) {
    for (game_1_item* b : findAll<game_1_item>(shop()))
        if (b->foodId == id) return b;
    return nullptr;
}

// A missing box is reported as a failure, but the test goes on with (0, 0) instead of reading
// through a null pointer.
Vec2 boxAt(int id) {
    game_1_item* b = box(id);
    EXPECT_NE(b, nullptr) << id;
    return b ? centre(b) : Vec2();
}

const Vec2 kBasket(350, 40);  // the drop zone's centre

// Drags food id from its box to `to` and lets go.
void dropFood(GameHarness& h, int id, Vec2 to = kBasket) {
    // The touch goes to a place on the screen, so the box has to be on the page in front. The
    // tests here drag foods of page 1 only.
    Vec2 from = boxAt(id);
    h.drag(from.x, from.y, to.x, to.y, 0.2);
}

std::vector<int> ids(const std::vector<game_1_item*>& boxes) {
    std::vector<int> out;
    for (game_1_item* b : boxes) out.push_back(b->foodId);
    // Sorted because the order in which the boxes are found says nothing about the shelves, and
    // the expected lists are ascending.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Game1Shopping, TheThirtyBoxesStandOnTheirFourPagesEachOnce) {
    GameHarness h(screen(1024, "zh"));
    // Leftovers from an earlier round, there to show that entering the shop clears all five slots.
    setBasket({3, 4, 5});
    enter<game1_play_main>(h);
    EXPECT_EQ(basket(), (std::vector<int>{0, 0, 0, 0, 0}));  // cleared at the start
    EXPECT_TRUE(h.soundPlayed("snd/suchef/suchef_game1_remember_0.mp3"));
    const std::vector<int> want[4] = {{1, 2, 3, 4, 5, 6, 20, 21},
                                      {7, 8, 9, 22, 23, 24, 25, 26},
                                      {10, 11, 12, 13, 14, 15, 16},
                                      {17, 18, 19, 27, 28, 29, 30}};
    engine::Layer* pages[4] = {game1_play_1::sharedgame1_play_1(), game1_play_2::sharedgame1_play_2(),
                               game1_play_3::sharedgame1_play_3(), game1_play_4::sharedgame1_play_4()};
    std::set<int> all;
    for (int p = 0; p < 4; ++p) {
        ASSERT_NE(pages[p], nullptr);
        auto boxes = findAll<game_1_item>(pages[p]);
        // Comparing whole lists also catches a box that stands twice on one page, which the set
        // below would hide.
        EXPECT_EQ(ids(boxes), want[p]) << "page " << p + 1;
        for (game_1_item* b : boxes) all.insert(b->foodId);
    }
    // Thirty different ids with 1 as the lowest and 30 as the highest leave no room for a gap, a
    // repeat across pages or a stray id.
    EXPECT_EQ(all.size(), 30u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 30);

    game_1_item* b25 = box(25);
    EXPECT_EQ(b25->getPosition(), Vec2(1024 / 2 + 330, 768 / 2));
    EXPECT_FLOAT_EQ(b25->getScale(), 0.8f);
    EXPECT_EQ(b25->getLocalZOrder(), 1);
    // Under Chinese box 1 has a second form of its picture, while box 11 keeps the plain one.
    EXPECT_TRUE(shows(box(1), "img/game_01/vorlin_game01_box_01_2.png"));
    EXPECT_TRUE(shows(box(11), "img/game_01/vorlin_game01_box_11.png"));
}

// Level 1 has 1 + 2 = 3 places. The fourth new food is refused, but a food that already has a
// place needs no other and is accepted even when the basket is full.
TEST(Game1Shopping, AtLevelOneTheFourthFoodBouncesBackAndARecordedOneStillFits) {
    GameHarness h;
    enter<game1_play_main>(h);
    for (int id : {1, 4, 21}) dropFood(h, id);
    EXPECT_EQ(basket(), (std::vector<int>{1, 4, 21, 0, 0}));
    // The log gives the slot, counted from 0, and then the food: 21 was the third to go in.
    EXPECT_TRUE(h.logged("get [2][21]"));
    EXPECT_EQ(shop()->basketFoods.size(), 3u);

    h.clearRecords();
    // Read before the drag, because the refused sprite must come back to exactly this point.
    const Vec2 start = boxAt(20);
    dropFood(h, 20);
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"snd/suchef/food_20_0.mp3", "snd/suchef/suchef_game1_full_0.mp3"}));
    engine::Sprite* gliding = shop()->dragSprite;
    ASSERT_NE(gliding, nullptr);
    // The end of the glide takes the sprite out of the scene, which could free it. The extra
    // reference keeps it valid for the checks on its parent and position, and the release below
    // gives it back.
    gliding->retain();
    h.step(0.12);
    EXPECT_EQ(gliding->getParent(), shop());  // still on its way: 0.15 s when the basket is full
    // 0.12 + 0.06 = 0.18, just past the glide's 0.15 s.
    h.step(0.06);
    EXPECT_EQ(gliding->getParent(), nullptr);
    EXPECT_EQ(gliding->getPosition(), start);
    gliding->release();
    EXPECT_FALSE(shop()->isDragging);
    EXPECT_EQ(basket(), (std::vector<int>{1, 4, 21, 0, 0}));

    dropFood(h, 4);
    // The repeated 4 adds a fourth sprite, yet the slots stay as they were.
    EXPECT_EQ(shop()->basketFoods.size(), 4u);
    EXPECT_EQ(basket(), (std::vector<int>{1, 4, 21, 0, 0}));
}

TEST(Game1Shopping, AFoodDroppedTwiceIsRecordedOnce) {
    GameHarness h;
    enter<game1_play_main>(h);
    srand48(3);
    dropFood(h, 5);
    EXPECT_EQ(count(h.sounds(), "snd/sfx/mole.mp3"), 2);  // recorded, and left in the basket
    h.clearRecords();
    dropFood(h, 5);
    // One sound instead of two: the food is left in the basket again but not recorded again.
    EXPECT_EQ(count(h.sounds(), "snd/sfx/mole.mp3"), 1);
    EXPECT_FALSE(h.logged("get [1][5]"));
    EXPECT_EQ(basket(), (std::vector<int>{5, 0, 0, 0, 0}));
    // pickedCount follows the different foods and basketFoods the drops, so after two drops of
    // food 5 they are 1 and 2.
    EXPECT_EQ(shop()->pickedCount, 1);
    EXPECT_EQ(shop()->basketFoods.size(), 2u);
}

TEST(Game1Shopping, TheBasketsEdgesCountAsInsideAndJustOutsideGlidesBack) {
    GameHarness h;
    // Level 3 gives five places. The four drops inside the zone leave one free, so a refusal here
    // can only come from the position, and the glide takes the shorter time.
    setGame(1, 3);
    enter<game1_play_main>(h);
    // Taken from the live node, so the points below lie exactly on its edges and, for the last two
    // cases, one unit outside.
    const engine::Rect zone = shop()->basketHitBox->getBoundingBox();
    EXPECT_EQ(zone.getMidX(), 350);
    EXPECT_EQ(zone.getMidY(), 40);
    struct Case {
        int id;
        Vec2 at;
        bool inside;
    } cases[] = {
        {1, {zone.getMinX(), zone.getMidY()}, true},      {4, {zone.getMaxX(), zone.getMidY()}, true},
        {21, {zone.getMidX(), zone.getMaxY()}, true},     {20, {zone.getMinX(), zone.getMinY()}, true},
        {2, {zone.getMinX() - 1, zone.getMidY()}, false}, {5, {zone.getMidX(), zone.getMaxY() + 1}, false},
    };
    std::vector<int> recorded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dropFood(h, c.id, c.at);
        if (c.inside) {
            recorded.push_back(c.id);
            // An accepted sprite is no longer the dragged one, so the pointer is cleared at once.
            // A refused sprite stays there until its glide ends.
            EXPECT_EQ(shop()->dragSprite, nullptr);
        } else {
            ASSERT_NE(shop()->dragSprite, nullptr);
            // 0.07 is within the 0.1 s glide, and the next step brings it to 0.13, past the end.
            h.step(0.07);
            EXPECT_NE(shop()->dragSprite, nullptr);
            h.step(0.06);  // 0.1 s while the basket has room
            EXPECT_EQ(shop()->dragSprite, nullptr);
        }
        std::vector<int> want = recorded;
        // Free slots hold 0, so the expected list is filled up with zeros to the basket's five.
        want.resize(5);
        EXPECT_EQ(basket(), want);
    }
}

TEST(Game1Shopping, RefreshIsSilentOnAnEmptyBasketAndOtherwiseEmptiesIt) {
    GameHarness h;
    enter<game1_play_main>(h);
    h.clearRecords();  // the reminder
    h.tap(1024 - 150, 768 - 50);
    h.frames(1);
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_TRUE(h.logged("[0]"));

    for (int id : {1, 4, 21}) dropFood(h, id);
    // A copy, since refresh empties the shop's own list. The references taken next keep the
    // sprites valid after they have left the scene.
    std::vector<engine::Sprite*> foods = shop()->basketFoods;
    for (engine::Sprite* f : foods) f->retain();
    h.clearRecords();
    h.tap(1024 - 150, 768 - 50);
    h.frames(1);
    EXPECT_TRUE(h.logged("[3]"));
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"snd/instru/d1.mp3", "snd/suchef/suchef_game1_re_0.mp3"}));
    EXPECT_EQ(basket(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(shop()->pickedCount, 0);
    EXPECT_TRUE(shop()->basketFoods.empty());
    // Long enough for the foods to finish flying off. Each must end at least 250 above the height
    // of 20.
    h.step(0.8);
    for (engine::Sprite* f : foods) {
        EXPECT_EQ(f->getParent(), nullptr);  // flown off and gone
        EXPECT_GE(f->getPositionY(), 20 + 250);
        f->release();
    }
    // Three new foods fit again from slot 0 on, which needs both the slots and the count to have
    // been reset.
    for (int id : {2, 5, 6}) dropFood(h, id);
    EXPECT_EQ(basket(), (std::vector<int>{2, 5, 6, 0, 0}));
}

TEST(Game1Shopping, ArrowsTurnOnePageAPressAndEachPageSpeaksOnce) {
    GameHarness h;
    enter<game1_play_main>(h);
    const Vec2 right(1024 - 38, 768 / 2), left(38, 768 / 2);
    // Waits only 0.2 s after the tap, so two presses in a row fall within the 0.5 s lock. The
    // loops below add 0.4 s first, which makes 0.6 s between presses.
    auto press = [&](Vec2 p) {
        h.tap(p.x, p.y);
        h.step(0.2);
    };
    press(right);
    press(right);  // within 0.5 s of the first: nothing, not even the click
    EXPECT_EQ(shop()->currentPage, 2);
    EXPECT_EQ(count(h.sounds(), "snd/sfx/pop_small.mp3"), 1);
    EXPECT_TRUE(shop()->prevArrow->isVisible());
    // Kept now because the next page's voice replaces lastVoiceId, and the stop call is looked up
    // by this number.
    const unsigned page2Voice = shop()->lastVoiceId;
    for (int i = 0; i < 2; ++i) {
        h.step(0.4);
        press(right);
    }
    EXPECT_EQ(shop()->currentPage, 4);
    EXPECT_FALSE(shop()->nextArrow->isVisible());
    bool stopped = false;
    for (const auto& c : h.audio()->calls) stopped |= c.op == "effect-stop" && c.id == page2Voice;
    EXPECT_TRUE(stopped);  // each press stops the voice still playing
    h.step(0.4);
    press(right);  // hidden
    EXPECT_EQ(shop()->currentPage, 4);
    // Three presses lead from page 4 back to page 1, where the left arrow has to disappear again.
    for (int i = 0; i < 3; ++i) {
        h.step(0.4);
        press(left);
    }
    EXPECT_EQ(shop()->currentPage, 1);
    EXPECT_FALSE(shop()->prevArrow->isVisible());
    EXPECT_TRUE(shop()->nextArrow->isVisible());
    h.step(0.4);
    press(right);
    // Pages 2, 3 and 4 speak on the way out and page 1 on the first return to it. Passing 3 and 2
    // again, and the last press to 2, add nothing to the list.
    EXPECT_EQ(soundsFrom(h, "snd/suchef/suchef_game1_category_"),
              (std::vector<std::string>{"snd/suchef/suchef_game1_category_2_0.mp3",
                                        "snd/suchef/suchef_game1_category_3_0.mp3",
                                        "snd/suchef/suchef_game1_category_4_0.mp3",
                                        "snd/suchef/suchef_game1_category_1_0.mp3"}));
    // The title still changes to the page in front when its voice stays silent, and by now it has
    // shrunk away to scale 0.
    h.step(1.5);
    EXPECT_TRUE(shows(shop()->categoryTitle, "img/game_01/vorlin_game01_categori_02.png"));
    EXPECT_FLOAT_EQ(shop()->categoryTitle->getScale(), 0);
}

// A drag belongs to the finger that began it. Moves and lifts of another finger must leave the
// food, the sprite and the basket alone until the first finger is done.
TEST(Game1Shopping, ASecondFingerNeitherChangesMovesNorEndsTheDragAndACancelGlidesBack) {
    GameHarness h;
    enter<game1_play_main>(h);
    const Vec2 a = boxAt(1), b = boxAt(4);
    h.touchDown(0, a.x, a.y);
    h.frames(1);
    h.touchMove(0, a.x + 30, a.y - 30);
    h.frames(1);
    ASSERT_NE(shop()->dragSprite, nullptr);
    h.clearRecords();
    h.touchDown(1, b.x, b.y);
    h.frames(1);
    h.touchMove(1, kBasket.x, kBasket.y);
    h.frames(1);
    EXPECT_EQ(shop()->dragFoodId, 1);
    // The sprite is at the first finger's last point, although the second finger has already moved
    // to the basket.
    EXPECT_EQ(shop()->dragSprite->getPosition(), Vec2(a.x + 30, a.y - 30));
    EXPECT_TRUE(h.sounds().empty());  // the second box does not take the touch for a drag
    // Lifting the second finger over the basket is the critical case: handled as the end of the
    // drag, it would record food 1 too early.
    h.touchUp(1, kBasket.x, kBasket.y);
    h.frames(1);
    EXPECT_TRUE(shop()->isDragging);
    EXPECT_NE(shop()->dragSprite, nullptr);
    EXPECT_EQ(basket(), (std::vector<int>{0, 0, 0, 0, 0}));
    h.touchMove(0, kBasket.x, kBasket.y);
    h.frames(1);
    h.touchUp(0, kBasket.x, kBasket.y);
    h.frames(1);
    EXPECT_EQ(basket(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(shop()->basketFoods.size(), 1u);

    h.touchDown(2, b.x, b.y);
    h.frames(1);
    h.touchMove(2, kBasket.x, kBasket.y);
    h.frames(1);
    // The cancel comes right over the basket, where a normal lift would record the food. It must
    // glide back all the same.
    engine::InputQueue::getInstance()->touchCancelled(2, kBasket);
    h.frames(1);
    ASSERT_NE(shop()->dragSprite, nullptr);
    // The basket still has room, so the glide lasts 0.1 s and is over by now.
    h.step(0.12);
    EXPECT_EQ(shop()->dragSprite, nullptr);
    EXPECT_FALSE(shop()->isDragging);
    EXPECT_EQ(basket(), (std::vector<int>{1, 0, 0, 0, 0}));
    dropFood(h, 4);  // a new drag starts as usual
    EXPECT_EQ(basket(), (std::vector<int>{1, 4, 0, 0, 0}));
}

TEST(Game1Shopping, GoHandsTheBasketToTheCheckBackLeavesForTheKitchen) {
    {
        GameHarness h;
        enter<game1_play_main>(h);
        dropFood(h, 20);
        h.clearRecords();
        h.tap(1024 - 50, 768 - 50);
        ASSERT_TRUE(h.runUntilScene("game1_result", 3));
        EXPECT_EQ(h.sounds()[0], "snd/sfx/pop_small.mp3");
        EXPECT_EQ(h.sounds()[1], "snd/suchef/suchef_game1_go_0.mp3");
        // Leaving for the check must not clear the slots, because the next scene judges the basket
        // from them.
        EXPECT_EQ(basket(), (std::vector<int>{20, 0, 0, 0, 0}));
        EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 1"), 0);
    }
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "button");
        GameHarness h;
        // Values other than a fresh store's 1 and 1, so that the checks at the end would notice a
        // reset.
        setGame(6, 2);
        enter<game1_play_main>(h);
        dropFood(h, 20);
        if (key) h.back();
        else h.tap(50, 768 - 50);
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        EXPECT_FALSE(h.logged("game1_play_main::~game1_play_main()"));
        EXPECT_TRUE(h.logged("game1_play_1::~game1_play_1()"));
        EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 6);
        EXPECT_EQ(store()->getIntegerForKey("materialIdx"), 2);
    }
}
