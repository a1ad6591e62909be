#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game3Stage.h"
#include "frame/PageScrollLayer.h"
#include "frame/popup_result.h"
#include "harness/ScriptRun.h"
#include "hubs/building_main.h"

using namespace game3stage;

namespace {

// Both the arrows and picking up a piece play this sound, so a test that counts clicks must first
// deal with those made by paging.
const char* const kClick = "snd/sfx/pop_small.mp3";
// Played once by a right drop, which makes its record the time stamp of that drop.
const char* const kMole = "snd/sfx/mole.mp3";
const char* const kReward = "snd/sfx/children.mp3";  // the result popup's cheer
// The stage size when a test sets no width; the tests at width 1366 work out their own centre.
constexpr float W = 1024, H = 768;

// The ascending order matters twice: expectedDraw swaps by index from this starting order, and the
// shelf test compares it with sorted box ids. It has 24 entries, matching the % 24 in the draw.
const std::vector<int> kPool = {1, 2, 4, 5, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29};

// The shelf as the child sees it: page, food, offset from the centre, scale, "_2" picture.
struct Box {
    // page counts from 1, as currentPage and Sorting::pageOf do.
    int page, food;
    float dx, dy, scale;
    // True when the Chinese build of the shelf uses the picture with the "_2" suffix; the other
    // two languages use the plain picture for the same box.
    bool localized;
};
// Six rows to a page. Offsets are from the middle of the stage, so at width 1366 food 25 is
// expected at (683 + 330, 384 + 0) = (1013, 384).
const Box kShelf[] = {
    {1, 1, -330, 254, 1, true},    {1, 4, 0, 254, 1, true},      {1, 21, 330, 220, 1, false},
    {1, 20, -330, 0, 1, false},    {1, 2, 0, 20, 1, true},       {1, 5, 330, 10, 1, true},
    {2, 8, -330, 260, 1, true},    {2, 22, 0, 250, 1, false},    {2, 23, 330, 220, 1, false},
    {2, 7, -330, 10, 1, true},     {2, 24, 0, -5, 1, false},     {2, 25, 330, 0, 0.8f, false},
    {3, 11, -360, 225, 1, false},  {3, 13, -60, 240, 1, false},  {3, 14, 300, 260, 1, false},
    {3, 12, -330, -30, 1, false},  {3, 10, 0, 5, 1, true},       {3, 15, 330, 10, 0.8f, false},
    {4, 17, -330, 250, 1, false},  {4, 18, 0, 260, 1, false},    {4, 19, 330, 250, 1, false},
    {4, 27, -330, 25, 1, false},   {4, 28, 0, 20, 1, false},     {4, 29, 330, -5, 1, false},
};

// The draw the scene makes from a generator seeded with `seed`.
std::vector<int> expectedDraw(long seed) {
    // Work on a copy: the swaps would otherwise carry over into the next seed's draw.
    std::vector<int> pool = kPool;
    // This reseeds the process-wide generator, so call it after the scene has made its own draw,
    // not between seeding and building the scene.
    srand48(seed);
    for (int i = 0; i < 72; ++i) {
        // The two numbers are taken in separate statements because their order decides the result;
        // as arguments of one call their order of evaluation would not be fixed.
        const long a = lrand48() % 24;
        const long b = lrand48() % 24;
        // Swapping keeps the pool a permutation, even when a equals b, so the first five entries
        // are always different foods.
        std::swap(pool[size_t(a)], pool[size_t(b)]);
    }
    return std::vector<int>(pool.begin(), pool.begin() + 5);
}

// Collects the food ids the scene logged, in log order. Lines that do not begin with "shuffle = "
// and a number make sscanf return something other than 1 and are skipped.
std::vector<int> shuffleLog(const GameHarness& h) {
    std::vector<int> out;
    for (const std::string& l : h.logLines()) {
        int id = 0;
        if (std::sscanf(l.c_str(), "shuffle = %d", &id) == 1) out.push_back(id);
    }
    return out;
}

// Searches from the running scene, so a popup is found wherever it hangs in the tree; after a
// scene change it looks in the new scene.
std::vector<popup_result*> results() { return findAll<popup_result>(running()); }

}  // namespace

// Two widths show that the row is centred on the stage and not fixed at 1024; several seeds show
// that the draw follows the generator.
TEST(Game3Sorting, DrawsFiveDifferentFoodsFromThePoolAndLaysThemInARow) {
    for (float width : {1024.0f, 1366.0f}) {
        GameHarness::Options o;
        o.width = width;
        for (long seed : {1L, 7L, 42L, 1234L, 99999L}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", seed " << seed);
            Sorting s(o, seed);
            ASSERT_NE(s.scene, nullptr);
            const std::vector<int> want = expectedDraw(seed);
            // Compares whole vectors, so a sixth logged id or a different order fails as well as a
            // wrong food.
            EXPECT_EQ(shuffleLog(s.h), want);
            EXPECT_EQ(std::set<int>(want.begin(), want.end()).size(), 5u);
            std::vector<game3_piece*> row = s.pieces();
            ASSERT_EQ(row.size(), 5u);
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE(k);
                game3_piece* p = row[size_t(k)];
                // The row starts 380 left of the middle with 150 between pieces: x is 132, 282,
                // 432, 582, 732 at width 1024, and 303 to 903 at width 1366.
                const Vec2 home(width / 2 - 380 + 150 * float(k), 155);
                // pieces() sorts by home position, so this ties the k-th food drawn to the k-th
                // place from the left.
                EXPECT_EQ(p->foodId, want[size_t(k)]);
                EXPECT_EQ(p->getPosition(), home);
                EXPECT_EQ(p->homePosition, home);
                EXPECT_EQ(p->getLocalZOrder(), 10);
                EXPECT_EQ(p->getParent(), s.scene);
                char picture[64];
                std::snprintf(picture, sizeof picture, "img/game_01/vorlin_game01_food_%02d.png", p->foodId);
                EXPECT_TRUE(shows(p, picture));
            }
        }
    }
}

// The voice files end in 1 for Korean and in 0 for English and Chinese; the rest of the opening is
// the same in the three languages.
TEST(Game3Sorting, OpensWithTheWaiterTheShelfAndTheArrows) {
    struct Case {
        const char* lang;
        const char* start;
    } cases[] = {
        {"en", "snd/waiter/waiter_game3_start_0.mp3"},
        {"ko", "snd/waiter/waiter_game3_start_1.mp3"},
        {"zh", "snd/waiter/waiter_game3_start_0.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Sorting s(lang(c.lang));
        ASSERT_NE(s.scene, nullptr);
        EXPECT_EQ(count(s.h.sounds(), c.start), 1);
        EXPECT_EQ(s.scene->currentPage, 1);
        EXPECT_EQ(s.scene->heldFood, 0);
        EXPECT_EQ(s.scene->targetFood, 0);
        EXPECT_EQ(s.scene->rightCount, 0);
        for (int f : Management::sharedManagement()->pickedFood) EXPECT_EQ(f, 0);

        engine::LWFNode* waiter = s.scene->waiter;
        ASSERT_NE(waiter, nullptr);
        EXPECT_EQ(waiter->getPath(), "lwf/game_02_waiter/game_02_waiter.lwf");
        EXPECT_EQ(waiter->getPosition(), Vec2(W / 2 + 265, 310));
        EXPECT_FLOAT_EQ(waiter->getScale(), 0.7f);
        // One above the pieces and the front picture, which both sit at 10.
        EXPECT_EQ(waiter->getLocalZOrder(), 11);
        EXPECT_EQ(waiter->lwf->currentLabel(game3_main::kWaiterInstance), "breath");
        s.h.step(2.5);  // the idle loop goes round
        EXPECT_EQ(waiter->lwf->currentLabel(game3_main::kWaiterInstance), "breath");
        // A finished animation could still report its last label, so the label alone would not
        // prove that the loop is running.
        EXPECT_TRUE(waiter->lwf->isLabelPlaying(game3_main::kWaiterInstance));

        auto front = showing(s.scene, "img/game_03/vorlin_game03_bg_02.png");
        ASSERT_EQ(front.size(), 1u);
        EXPECT_EQ(front[0]->getPosition(), Vec2(W / 2 - 80, 160));
        EXPECT_EQ(front[0]->getLocalZOrder(), 10);
        EXPECT_EQ(showing(s.scene, "img/game_03/vorlin_game03_bg_01.png").size(), 1u);

        engine::MenuItem* next = s.scene->nextButton;
        engine::MenuItem* prev = s.scene->prevButton;
        ASSERT_NE(next, nullptr);
        ASSERT_NE(prev, nullptr);
        // The place is read from the button's parent, since that is the node positioned on the
        // stage.
        EXPECT_EQ(next->getParent()->getPosition(), Vec2(W - 40, H / 2));
        EXPECT_EQ(prev->getParent()->getPosition(), Vec2(40, H / 2));
        EXPECT_FLOAT_EQ(next->getScale(), 1.2f);
        EXPECT_FLOAT_EQ(prev->getScale(), 1.2f);
        EXPECT_TRUE(next->isVisible());
        // The scene opens on page 1, which has nothing to its left.
        EXPECT_FALSE(prev->isVisible());
    }
}

TEST(Game3Sorting, TheFourShelfPagesHoldTheirBoxesInEachLanguage) {
    for (const char* code : {"en", "ko", "zh"}) {
        GameHarness::Options o = lang(code);
        o.width = 1366;
        SCOPED_TRACE(code);
        Sorting s(o);
        ASSERT_NE(s.scene, nullptr);
        const bool chinese = std::string(code) == "zh";
        // Checked before the comparisons below, where two null pointers would count as equal.
        ASSERT_NE(game3_play_1::sharedgame3_play_1(), nullptr);
        ASSERT_NE(game3_play_4::sharedgame3_play_4(), nullptr);
        EXPECT_EQ(s.scene->pageArray[0].get(), game3_play_1::sharedgame3_play_1());
        EXPECT_EQ(s.scene->pageArray[1].get(), game3_play_2::sharedgame3_play_2());
        EXPECT_EQ(s.scene->pageArray[2].get(), game3_play_3::sharedgame3_play_3());
        EXPECT_EQ(s.scene->pageArray[3].get(), game3_play_4::sharedgame3_play_4());
        std::vector<int> ids;
        for (const Box& want : kShelf) {
            SCOPED_TRACE(want.food);
            game3_item* b = s.box(want.food);
            ASSERT_NE(b, nullptr);
            ids.push_back(b->foodId);
            EXPECT_EQ(s.pageOf(b), want.page);
            // 1366 / 2 is an integer division but loses nothing: it gives 683.
            EXPECT_EQ(b->getPosition(), Vec2(1366 / 2 + want.dx, H / 2 + want.dy));
            EXPECT_FLOAT_EQ(b->getScale(), want.scale);
            EXPECT_EQ(b->getLocalZOrder(), 1);
            char picture[64];
            std::snprintf(picture, sizeof picture, "img/game_01/vorlin_game01_box_%02d%s.png", want.food,
                          chinese && want.localized ? "_2" : "");
            EXPECT_TRUE(shows(b, picture)) << b->getTexture()->getPath();
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, kPool);  // one box for every food of the pool, and no other
        // With 24 boxes found above, six children on each page leaves no room for a stray node.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.scene->pageArray[i]->getChildrenCount(), 6u);
    }
}

// Follows the arrows to page 4 and back, testing at each stop the page, the click, which arrows
// show and the 0.5 s pause between presses.
TEST(Game3Sorting, TheArrowsPageTheShelfAndHideAtItsEnds) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    engine::MenuItem* next = s.scene->nextButton;
    engine::MenuItem* prev = s.scene->prevButton;
    PageScrollLayer* pager = s.scene->scroller;
    ASSERT_NE(pager, nullptr);
    auto nextTap = [&] { s.h.tap(W - 40, H / 2); };
    auto prevTap = [&] { s.h.tap(40, H / 2); };

    // a swipe over the shelf turns nothing
    s.h.drag(800, 500, 100, 500, 0.3);
    s.h.step(0.3);
    EXPECT_EQ(s.scene->currentPage, 1);
    EXPECT_EQ(pager->getPositionX(), 0);

    prevTap();  // hidden: nothing
    EXPECT_EQ(s.scene->currentPage, 1);
    EXPECT_FALSE(s.h.soundPlayed(kClick));

    struct Step {
        bool forward;
        int page;
        bool nextShown, prevShown;
    } steps[] = {
        {true, 2, true, true},   {true, 3, true, true},   {true, 4, false, true},
        {false, 3, true, true},  {false, 2, true, true},  {false, 1, true, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.page);
        // Cleared before each press so that the click count of 1 covers this press and the early
        // second one together.
        s.h.clearRecords();
        st.forward ? nextTap() : prevTap();
        EXPECT_EQ(s.scene->currentPage, st.page);
        EXPECT_EQ(count(s.h.sounds(), kClick), 1);
        EXPECT_EQ(next->isVisible(), st.nextShown);
        EXPECT_EQ(prev->isVisible(), st.prevShown);
        // a second press within 0.5 s goes unheard
        s.h.step(0.3);
        // The second press must land on an arrow that is shown, or its silence would prove
        // nothing. After going forward to page 4 the right arrow is hidden, so the left one is
        // pressed; after going back to page 1 it is the other way round.
        st.forward ? (st.nextShown ? nextTap() : prevTap()) : (st.prevShown ? prevTap() : nextTap());
        EXPECT_EQ(s.scene->currentPage, st.page);
        EXPECT_EQ(count(s.h.sounds(), kClick), 1);
        // The slide has ended by now: the layer has moved one stage width left per page, so page 4
        // is at -3072.
        EXPECT_FLOAT_EQ(pager->getPositionX(), -W * float(st.page - 1));
        // Together with the 0.3 s above this passes the 0.5 s pause, so the next round's press is
        // heard.
        s.h.step(0.25);
    }
    // on page 4 the right arrow is hidden and takes no tap
    s.showPage(4);
    s.h.clearRecords();
    nextTap();
    EXPECT_EQ(s.scene->currentPage, 4);
    EXPECT_FALSE(s.h.soundPlayed(kClick));
}

// Plays the whole game in each language, then follows the ending: the voice after 0.3 s, the popup
// and the pay after 3.3 s, the street after 9.3 s.
TEST(Game3Sorting, RightDropsCountAndTheFifthEndsTheGameOnTime) {
    struct Case {
        const char* lang;
        int index;  // of the yes and clear voices
        int moneyBefore, moneyAfter;
    } cases[] = {
        {"en", 0, 0, 3},
        {"ko", 1, 10, 13},
        {"zh", 0, INT_MAX - 1, INT_MAX},  // a full purse stays full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness::Options o = lang(c.lang);
        Sorting s(o);
        ASSERT_NE(s.scene, nullptr);
        setStored("money", c.moneyBefore);
        engine::LWF* waiter = s.scene->waiter->lwf;
        // The first digit is a variant that may be either 0 or 1; the last one is fixed by the
        // language.
        const std::string yes = "snd/waiter/waiter_game3_yes_[01]_" + std::to_string(c.index) + "\\.mp3";
        std::vector<game3_piece*> row = s.pieces();
        ASSERT_EQ(row.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            // Also leaves the fifth drop's mole as the lone one in the records after the loop,
            // which t5 depends on.
            s.h.clearRecords();
            s.place(row[size_t(k)]);
            EXPECT_EQ(s.scene->rightCount, k + 1);
            EXPECT_EQ(count(s.h.sounds(), kMole), 1);
            EXPECT_EQ(countLike(s.h.sounds(), "snd/waiter/waiter_game3_no_.*"), 0);
            EXPECT_EQ(countLike(s.h.sounds(), yes), k < 4 ? 1 : 0);
            // Counting the voices of both languages next to the expected one shows that no voice
            // of the wrong language was played. The fifth drop has no yes, as the clear voice
            // comes later.
            EXPECT_EQ(countLike(s.h.sounds(), "snd/waiter/waiter_game3_yes_.*"), k < 4 ? 1 : 0);
            EXPECT_EQ(waiter->currentLabel(game3_main::kWaiterInstance), k < 4 ? "point" : "smile");
            EXPECT_EQ(s.scene->heldFood, row[size_t(k)]->foodId);  // kept after a right drop
            if (k < 4) {
                s.h.step(1.3);  // pointing done: back to breathing
                EXPECT_EQ(waiter->currentLabel(game3_main::kWaiterInstance), "breath");
            }
        }
        const double t5 = s.h.timeOf("sound", kMole);
        const char* clearPattern = c.index ? "snd/waiter/waiter_clear_[0-2]_1\\.mp3" : "snd/waiter/waiter_clear_[0-2]_0\\.mp3";

        // the pieces pop and go; the waiter smiles on and on
        s.h.step(0.25);
        EXPECT_EQ(countLike(s.h.sounds(), clearPattern), 0);
        s.h.step(0.3);
        EXPECT_TRUE(s.pieces().empty());
        EXPECT_EQ(countLike(s.h.sounds(), clearPattern), 1);
        EXPECT_EQ(count(s.h.sounds(), "snd/sfx/success.mp3"), 1);
        double clearAt = -1;
        // The voice is one of three variants, so its time has to be found by pattern and not by a
        // fixed name.
        for (const auto& r : s.h.records())
            if (r.kind == "sound" && countLike({r.text}, clearPattern)) clearAt = r.t;
        EXPECT_NEAR(clearAt - t5, 0.3, kFrame * 1.01);
        EXPECT_NEAR(s.h.timeOf("sound", "snd/sfx/success.mp3") - t5, 0.3, kFrame * 1.01);

        stepTo(s.h, t5 + 3.2);
        EXPECT_TRUE(results().empty());
        // The money is not paid at the fifth drop but together with the popup, so leaving before
        // this moment earns nothing.
        EXPECT_EQ(stored("money"), c.moneyBefore);
        stepTo(s.h, t5 + 3.4);
        EXPECT_EQ(results().size(), 1u);
        EXPECT_NEAR(s.h.timeOf("sound", kReward) - t5, 3.3, kFrame * 1.01);
        EXPECT_EQ(stored("money"), c.moneyAfter);
        EXPECT_EQ(waiter->currentLabel(game3_main::kWaiterInstance), "smile");
        EXPECT_TRUE(waiter->isLabelPlaying(game3_main::kWaiterInstance));

        // the popup takes the back button's tap
        s.h.tap(50, H - 50);
        // timeOf gives -1 when there is no such record, which means that no move to the street has
        // begun.
        EXPECT_EQ(s.h.timeOf("scene", "LoadingScene<building_main>"), -1);

        ASSERT_TRUE(s.h.runUntilScene("building_main", 8));
        // That is 6 s after the popup appeared at 3.3 s.
        EXPECT_NEAR(s.h.timeOf("scene", "LoadingScene<building_main>") - t5, 9.3, kFrame * 1.51);
        EXPECT_EQ(count(s.h.scenes(), "LoadingScene<building_main>"), 1);
        EXPECT_EQ(count(s.h.sounds(), kReward), 1);
        EXPECT_EQ(stored("money"), c.moneyAfter);
        EXPECT_EQ(game3_main::sharedgame3_main(), nullptr);
        EXPECT_EQ(game3_play_1::sharedgame3_play_1(), nullptr);
        // The test expects no such line from the scene itself; its end is seen in the null shared
        // pointer above, while the pages and the popup do log theirs.
        EXPECT_FALSE(s.h.logged("game3_main::~game3_main()"));
        EXPECT_TRUE(s.h.logged("game3_play_1::~game3_play_1()"));
        EXPECT_TRUE(s.h.logged("game3_play_4::~game3_play_4()"));
        EXPECT_TRUE(s.h.logged("popup_result::~popup_result()"));
    }
}

TEST(Game3Sorting, AWrongBoxSendsThePieceHomeAndTheWaiterSaysNo) {
    struct Case {
        const char* lang;
        int index;
    } cases[] = {{"en", 0}, {"ko", 1}, {"zh", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Sorting s(lang(c.lang));
        ASSERT_NE(s.scene, nullptr);
        game3_piece* p = s.pieces()[0];
        // A box on page 1 is already on show, so dropOn presses no arrow and adds no click to the
        // two sounds expected below.
        game3_item* wrong = s.wrongBoxOnPageOne(p);
        ASSERT_NE(wrong, nullptr);
        s.h.clearRecords();
        s.dropOn(p, wrong);
        ASSERT_EQ(s.h.sounds().size(), 2u);
        EXPECT_EQ(s.h.sounds()[0], kClick);
        EXPECT_EQ(countLike({s.h.sounds()[1]}, "snd/waiter/waiter_game3_no_[01]_" + std::to_string(c.index) + "\\.mp3"),
                  1)
            << s.h.sounds()[1];
        EXPECT_EQ(s.scene->rightCount, 0);
        EXPECT_EQ(s.scene->heldFood, 0);
        // The target stays on the wrong box while heldFood falls back to 0.
        EXPECT_EQ(s.scene->targetFood, wrong->foodId);
        EXPECT_FALSE(s.scene->isHolding);
        EXPECT_FLOAT_EQ(p->getScale(), 1.0f);
        EXPECT_NE(p->getPosition(), p->homePosition);  // on its way home
        // The way home takes 0.15 s. Stopping two frames short and then running those two pins
        // down the arrival.
        s.h.step(0.15 - 2 * kFrame);
        EXPECT_NE(p->getPosition(), p->homePosition);
        s.h.frames(2);
        EXPECT_EQ(p->getPosition(), p->homePosition);
        // A leftover action would go on pulling the piece while a finger drags it.
        EXPECT_EQ(p->getNumberOfRunningActions(), 0u);

        // it can be picked up again and placed
        s.h.clearRecords();
        s.place(p);
        EXPECT_EQ(s.scene->rightCount, 1);
    }
}

// Walks through the states of heldFood and targetFood in one game, so each part relies on what the
// part before it left behind.
TEST(Game3Sorting, TheWaiterSaysNoOnlyWhenTheHeldFoodIsNotTheTarget) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    std::vector<game3_piece*> row = s.pieces();
    game3_item* other = s.wrongBoxOnPageOne(row[0]);
    ASSERT_NE(other, nullptr);
    auto noVoices = [&] { return countLike(s.h.sounds(), "snd/waiter/waiter_game3_no_[01]_0\\.mp3"); };
    auto tapBox = [&](game3_item* b) {
        // Page first and clear afterwards, so that the arrows' clicks do not count as sounds of
        // the tap.
        s.showPage(s.pageOf(b));
        s.h.clearRecords();
        const Vec2 at = onScreen(b);
        s.h.tap(at.x, at.y);
    };

    // before any touch has moved over a box, a tap on one is silent
    tapBox(other);
    EXPECT_TRUE(s.h.sounds().empty());

    // a piece placed on its box: no box speaks, and taps stay silent after it
    s.h.clearRecords();
    s.place(row[0]);
    EXPECT_EQ(s.scene->rightCount, 1);
    EXPECT_EQ(noVoices(), 0);
    // The placed food is still held and still the target; a tap does not move, so it leaves the
    // target alone and the two remain equal.
    tapBox(s.box(row[1]->foodId));
    EXPECT_TRUE(s.h.sounds().empty());

    // the target lasts from one drag to the next: a piece let go without crossing a box
    // counts when the box last crossed is its own
    s.showPage(s.pageOf(s.box(row[1]->foodId)));
    const Vec2 target = onScreen(s.box(row[1]->foodId));
    s.h.drag(700, 540, target.x, target.y, 0.2);  // a finger crosses the box of piece 1
    const Vec2 from = onScreen(row[1]);
    s.h.clearRecords();
    // Held and target are both the food of piece 1, though the finger ends only 120 above the
    // piece's home.
    s.h.drag(from.x, from.y, from.x + 20, from.y + 120, 0.2);  // let go over no box
    EXPECT_EQ(s.scene->rightCount, 2);
    EXPECT_EQ(count(s.h.sounds(), kMole), 1);

    // a wrong drop leaves nothing held: then a tap on any box gets a no
    s.showPage(1);
    s.dropOn(row[2], s.wrongBoxOnPageOne(row[2]));
    EXPECT_EQ(s.scene->heldFood, 0);
    // Lets the wrongly dropped piece finish its 0.15 s way home.
    s.h.step(0.2);
    // heldFood is 0 and targetFood is the box of the wrong drop, so they differ whichever box is
    // tapped.
    tapBox(s.box(row[3]->foodId));
    EXPECT_EQ(noVoices(), 1);
    EXPECT_EQ(s.h.sounds().size(), 1u);

    // a drag that last crossed another box goes home wherever it is let go
    game3_item* elsewhere = s.wrongBoxOnPageOne(row[3]);
    s.showPage(1);
    const Vec2 across = onScreen(elsewhere);
    const Vec2 start = onScreen(row[3]);
    s.h.clearRecords();
    // Single moves are used instead of a drag so that the finger jumps straight to the chosen box
    // and crosses no others on the way.
    s.h.touchDown(0, start.x, start.y);
    s.h.frames(1);
    s.h.touchMove(0, across.x, across.y);
    s.h.frames(1);
    s.h.touchMove(0, 600, 560);
    s.h.frames(1);
    s.h.touchUp(0, 600, 560);
    s.h.frames(1);
    EXPECT_EQ(s.scene->rightCount, 2);
    EXPECT_EQ(s.scene->targetFood, elsewhere->foodId);
    EXPECT_EQ(count(s.h.sounds(), kMole), 0);
}

TEST(Game3Sorting, APlacedPieceTakesNoTouchWhileItVanishes) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    game3_piece* p = s.pieces()[0];
    // The scene drops the piece when its exit ends; this reference keeps it alive so that its
    // parent can still be read, and release below gives it back.
    p->retain();
    s.place(p);
    ASSERT_EQ(s.scene->rightCount, 1);
    EXPECT_TRUE(p->placed);
    // picked again and let go on its box during its 0.5 s exit: nothing happens
    s.h.clearRecords();
    const Vec2 at = onScreen(p);
    const Vec2 boxAt = onScreen(s.box(p->foodId));
    // 0.1 s is short enough to fall within the exit, while the piece is still a child of the
    // scene.
    s.h.drag(at.x, at.y, boxAt.x + 5, boxAt.y + 5, 0.1);
    EXPECT_FALSE(s.h.soundPlayed(kClick));
    EXPECT_FALSE(s.h.soundPlayed(kMole));
    EXPECT_EQ(s.scene->rightCount, 1);
    EXPECT_FALSE(s.scene->isHolding);
    s.h.step(0.5);
    EXPECT_EQ(p->getParent(), nullptr);
    p->release();
    EXPECT_EQ(s.pieces().size(), 4u);
}

TEST(Game3Sorting, FiveRightDropsInOneFrameEndTheGameOnce) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    setStored("money", 5);
    // The records are not cleared in this test because the analytics event from the set-up is
    // checked at the end, so sounds are counted from this mark.
    const size_t soundsBefore = s.h.sounds().size();
    engine::InputQueue* q = engine::InputQueue::getInstance();
    // boxes of pages not shown lie off screen, where a finger's path can still be sent
    for (game3_piece* p : s.pieces()) {
        // Page 1 is showing, so a box on page 3 lies two stage widths to the right: food 11 is at
        // x = 512 - 360 + 2048 = 2200.
        const Vec2 from = onScreen(p), to = onScreen(s.box(p->foodId));
        // Written straight into the queue, without the frames a harness drag would run, so that
        // all fifteen events wait for the same frame.
        q->touchBegan(0, from);
        q->touchMoved(0, to);
        q->touchEnded(0, to);
    }
    s.h.frames(1);
    EXPECT_EQ(s.scene->rightCount, 5);
    EXPECT_EQ(count(s.h.sounds(), kMole), 5);
    EXPECT_EQ(count(s.h.sounds(), kClick), 5);
    // Five pick-up clicks, five moles and four yes voices; the fifth drop brings no yes.
    EXPECT_EQ(s.h.sounds().size(), soundsBefore + 5 + 5 + 4);
    EXPECT_EQ(countLike(s.h.sounds(), "snd/waiter/waiter_game3_yes_.*"), 4);
    ASSERT_TRUE(s.h.runUntilScene("building_main", 12));
    EXPECT_EQ(countLike(s.h.sounds(), "snd/waiter/waiter_clear_.*"), 1);
    EXPECT_EQ(count(s.h.sounds(), "snd/sfx/success.mp3"), 1);
    EXPECT_EQ(count(s.h.sounds(), kReward), 1);
    EXPECT_EQ(count(s.h.scenes(), "LoadingScene<building_main>"), 1);
    EXPECT_EQ(stored("money"), 8);
    // analytics 3 once, from the scene's set-up, before it took the stage
    std::vector<double> events = timesOf(s.h, "bridge", "trackEvent (I)V 3");
    ASSERT_EQ(events.size(), 1u);
    // t0 is when the scene had finished entering, so the event may not come later than that.
    EXPECT_LE(events[0], s.t0);
}

TEST(Game3Sorting, ACancelledDragSendsThePieceHomeAndTheNextCanBePicked) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    std::vector<game3_piece*> row = s.pieces();
    game3_piece* p = row[0];
    // across its own box, then the system takes the touch away
    const Vec2 from = onScreen(p), to = onScreen(s.box(p->foodId));
    s.h.touchDown(0, from.x, from.y);
    s.h.frames(1);
    s.h.touchMove(0, to.x, to.y);
    s.h.frames(1);
    ASSERT_TRUE(s.scene->isHolding);
    // Held and target agree, so lifting the finger here would score; this makes the cancel below a
    // real test.
    ASSERT_EQ(s.scene->targetFood, p->foodId);
    s.h.clearRecords();
    engine::InputQueue::getInstance()->touchCancelled(0, to);
    s.h.frames(1);
    EXPECT_FALSE(s.scene->isHolding);
    EXPECT_EQ(s.scene->heldFood, 0);
    EXPECT_EQ(s.scene->rightCount, 0);
    EXPECT_FALSE(p->placed);
    EXPECT_TRUE(s.h.sounds().empty());  // not a drop: nobody speaks
    EXPECT_FLOAT_EQ(p->getScale(), 1.0f);
    s.h.step(0.15);
    EXPECT_EQ(p->getPosition(), p->homePosition);

    // the scene picks up again
    s.h.clearRecords();
    s.place(row[1]);
    // This click can come from an arrow when the box is on another page, or from picking up the
    // piece.
    EXPECT_EQ(s.h.sounds().front(), kClick);
    EXPECT_EQ(s.scene->rightCount, 1);
    // The cancelled piece must not have been marked as placed, or this second try would go
    // unheard.
    s.place(p);
    EXPECT_EQ(s.scene->rightCount, 2);
}

// Finger 0 holds a piece while finger 1 presses, moves and lifts; the scene must follow finger 0
// alone.
TEST(Game3Sorting, OnlyTheFingerThatPickedAPieceMovesOrDropsIt) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    std::vector<game3_piece*> row = s.pieces();
    game3_piece* a = row[0];
    game3_piece* b = row[1];
    const Vec2 pa = onScreen(a), pb = onScreen(b);
    s.h.clearRecords();
    s.h.touchDown(0, pa.x, pa.y);
    s.h.frames(1);
    s.h.touchDown(1, pb.x, pb.y);  // a second finger on another piece takes nothing
    s.h.frames(1);
    EXPECT_EQ(count(s.h.sounds(), kClick), 1);
    EXPECT_EQ(s.scene->heldFood, a->foodId);
    EXPECT_FLOAT_EQ(a->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);

    s.h.touchMove(1, 300, 600);
    s.h.frames(1);
    s.h.touchUp(1, 300, 600);
    s.h.frames(1);
    // Pressing does not shift a piece, so it is still at home until its own finger moves.
    EXPECT_EQ(a->getPosition(), a->homePosition);
    EXPECT_EQ(b->getPosition(), b->homePosition);
    EXPECT_TRUE(s.scene->isHolding);
    EXPECT_FLOAT_EQ(a->getScale(), 1.2f);

    s.h.touchMove(0, 700, 500);
    s.h.frames(1);
    // The piece's centre goes to the finger, not to the finger plus the offset at which it was
    // picked up.
    EXPECT_EQ(a->getPosition(), Vec2(700, 500));
    s.h.touchUp(0, 700, 500);
    s.h.frames(1);
    EXPECT_FALSE(s.scene->isHolding);
    EXPECT_FLOAT_EQ(a->getScale(), 1.0f);  // no box crossed: home
}

TEST(Game3Sorting, BackLeavesForTheStreetEvenDuringTheEnding) {
    for (bool afterPopup : {false, true}) {
        SCOPED_TRACE(afterPopup);
        Sorting s;
        ASSERT_NE(s.scene, nullptr);
        setStored("money", 0);
        // The loop walks a list taken once, so pieces that vanish while later ones are being
        // placed do not disturb it.
        for (game3_piece* p : s.pieces()) s.place(p);
        ASSERT_EQ(s.scene->rightCount, 5);
        // Nothing has been cleared, so there are five moles in the records and the last one is the
        // fifth drop.
        const double t5 = timesOf(s.h, "sound", kMole).back();
        // The popup comes at 3.3 s: 1 s is well before it and 4 s is after it.
        stepTo(s.h, t5 + (afterPopup ? 4 : 1));
        ASSERT_EQ(results().size(), afterPopup ? 1u : 0u);
        // Drops the cheer that the popup has already played, so that the last check sees only one
        // played after leaving.
        s.h.clearRecords();
        s.h.back();
        EXPECT_EQ(s.h.sounds().front(), kClick);
        ASSERT_TRUE(s.h.runUntilScene("building_main", 3));
        // Runs past the 9.3 s at which the ending itself would leave, so a step that survived the
        // scene would show as a second loading scene.
        s.h.step(10);  // the pending steps went with the scene
        EXPECT_EQ(count(s.h.scenes(), "LoadingScene<building_main>"), 1);
        EXPECT_EQ(s.h.sceneName(), "building_main");
        // The pay goes with the popup: leaving after 1 s earns nothing, leaving after 4 s keeps
        // the 3.
        EXPECT_EQ(stored("money"), afterPopup ? 3 : 0);
        EXPECT_FALSE(s.h.soundPlayed(kReward));
    }
}

TEST(Game3Sorting, TwoFingersAtOnceFromAScriptMoveOnlyThePieceTheFirstOnePicked) {
    Sorting s;
    ASSERT_NE(s.scene, nullptr);
    std::vector<game3_piece*> row = s.pieces();
    game3_piece* a = row[0];
    game3_piece* b = row[1];
    game3_item* box = s.box(a->foodId);
    ASSERT_NE(box, nullptr);
    s.showPage(s.pageOf(box));
    const Vec2 pa = onScreen(a), pb = onScreen(b), to = onScreen(box);
    // both fingers go down in the same frame and move together; the second lifts first
    char script[512];
    std::snprintf(script, sizeof script,
                  "0 down 0 %.1f %.1f\n0 down 1 %.1f %.1f\n"
                  "0.1 move 0 %.1f %.1f\n0.1 move 1 %.1f %.1f\n"
                  "0.2 move 0 %.1f %.1f\n0.2 move 1 %.1f %.1f\n"
                  "0.3 up 1 %.1f %.1f\n0.4 up 0 %.1f %.1f\n",
                  pa.x, pa.y, pb.x, pb.y, (pa.x + to.x) / 2, (pa.y + to.y) / 2, pb.x + 200, pb.y + 300, to.x, to.y,
                  pb.x + 300, pb.y + 350, pb.x + 300, pb.y + 350, to.x, to.y);
    s.h.clearRecords();
    ASSERT_TRUE(playScript(s.h, script));
    EXPECT_EQ(count(s.h.sounds(), kClick), 1);  // one pick only
    EXPECT_EQ(s.scene->rightCount, 1);
    EXPECT_TRUE(a->placed);
    EXPECT_FALSE(b->placed);
    EXPECT_EQ(b->getPosition(), b->homePosition);
    EXPECT_FALSE(s.scene->isHolding);
}
