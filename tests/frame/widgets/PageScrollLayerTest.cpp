/*
 * Checks how the paged scroller moves, stacks its pages and reports to the scene holding it, and
 * how the scroll menu tells a press from a drag. The scroller runs inside two game scenes, which
 * are told of different moves, and then alone at two screen widths with its touch handlers called
 * directly. A move changes the page number and stacking order at once, while the position follows
 * as time is stepped; so the checks read the former right after a call and the latter after a
 * step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Sprite.h"
#include "engine/texture/TextureCache.h"
#include "engine/ui/Menu.h"
#include "frame/LoadingScene.h"
#include "frame/PageScrollLayer.h"
#include "frame/ScrollMenu.h"
#include "frame/widgets/WidgetStage.h"
#include "games/game1/game1_play_main.h"
#include "games/game3/game3_main.h"

using namespace engine;

namespace {

std::vector<Layer*> makePages(int n) {
    std::vector<Layer*> pages;
    for (int i = 0; i < n; ++i) pages.push_back(Layer::create());
    return pages;
}

std::vector<int> zOrders(const PageScrollLayer* pager) {
    std::vector<int> z;
    for (int i = 0; i < pager->totalScreens; ++i) z.push_back(pager->pages[i]->getLocalZOrder());
    return z;
}

// The tests compare texture pointers, not pixels, so this relies on the cache handing back the
// same object for the same path.
Texture2D* picture(const char* path) { return TextureCache::getInstance()->addImage(path); }

}  // namespace

// The pager of game 3's sorting scene, which hears of every next and previous move.
class Pager : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        Director::getInstance()->replaceScene(LoadingScene<game3_main>::scene());
        // The loader swaps in the real scene some frames later, so the scene and its pager can be
        // fetched only after this wait. A fatal failure here makes gtest skip the test body, which
        // is why the tests use both pointers unchecked.
        ASSERT_TRUE(h->runUntilScene("game3_main"));
        sorting = game3_main::sharedgame3_main();
        ASSERT_NE(sorting, nullptr);
        pager = sorting->scroller;
        ASSERT_NE(pager, nullptr);
    }

    game3_main* sorting = nullptr;
    PageScrollLayer* pager = nullptr;
};

TEST_F(Pager, StartsOnPageOneWithPagesSideBySide) {
    EXPECT_EQ(pager->currentScreen, 1);
    EXPECT_EQ(pager->totalScreens, 4);
    EXPECT_EQ(pager->scrollWidth, 1024);
    EXPECT_EQ(pager->getPosition(), Vec2(0, 0));
    EXPECT_EQ(zOrders(pager), (std::vector<int>{10, 9, 8, 7}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pager->pages[i]->getPosition(), Vec2(1024.0f * float(i), 0));
        EXPECT_EQ(pager->pages[i]->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(pager->pages[i]->getParent(), pager);
    }
}

// In the expected orders the current page gets 100 if it is one of the first three, and the others
// of those three get 1. The fourth keeps its initial 7 throughout, even while it is current. The
// steps build on each other: each starts from the page the previous one reached.
TEST_F(Pager, NextAndPreviousMovesTellTheSceneAndReorderThePages) {
    struct Step {
        bool next;
        int screen;
        std::vector<int> z;
    } steps[] = {
        {true, 2, {1, 100, 1, 7}},
        {true, 3, {1, 1, 100, 7}},
        {true, 4, {1, 1, 1, 7}},
        {false, 3, {1, 1, 100, 7}},
        {false, 2, {1, 100, 1, 7}},
        {false, 1, {100, 1, 1, 7}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.screen);
        // No page has this number, so a value left by the previous step can't pass for a fresh
        // report.
        sorting->currentPage = -1;
        if (s.next) pager->moveToNextPage();
        else pager->moveToPreviousPage();
        // told before the move returns
        EXPECT_EQ(sorting->currentPage, s.screen);
        EXPECT_EQ(pager->currentScreen, s.screen);
        EXPECT_EQ(zOrders(pager), s.z);
        h->step(0.1);
        float half = pager->getPositionX();
        h->step(0.15);
        EXPECT_FLOAT_EQ(pager->getPositionX(), -1024.0f * float(s.screen - 1));
        EXPECT_FLOAT_EQ(pager->getPositionY(), 0);
        // eased in at rate 0.3: well past the middle at half time
        float from = s.next ? -1024.0f * float(s.screen - 2) : -1024.0f * float(s.screen);
        // 0.5 to the power 0.3 is about 0.81, so some 832 of the 1024 points are covered by then,
        // above the 768 asked for. Going back to screen 3, for example, the start is -3072, the
        // place of page 4; the absolute value serves both directions.
        EXPECT_GT(std::abs(half - from), 0.75f * 1024);
    }
}

TEST_F(Pager, AMovePastEitherEndDoesNothing) {
    sorting->currentPage = -1;
    pager->moveToPreviousPage();
    EXPECT_EQ(pager->currentScreen, 1);
    EXPECT_EQ(pager->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sorting->currentPage, -1);  // not told
    pager->moveToPage(0);
    pager->moveToPage(5);
    EXPECT_EQ(pager->currentScreen, 1);
    EXPECT_EQ(pager->getNumberOfRunningActions(), 0u);

    // No time passes between these calls, yet they reach page 4, because the page number advances
    // at the call and not on arrival. The step afterwards lets the last move finish, so that the
    // action count below can show that the refused move started nothing.
    for (int i = 0; i < 3; ++i) pager->moveToNextPage();
    h->step(0.3);
    sorting->currentPage = -1;
    pager->moveToNextPage();
    EXPECT_EQ(pager->currentScreen, 4);
    EXPECT_EQ(sorting->currentPage, -1);
    EXPECT_EQ(pager->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(pager->getPositionX(), -3072);
}

TEST_F(Pager, TakesAtMostFourPages) {
    EXPECT_EQ(PageScrollLayer::create(makePages(5), 0), nullptr);
    std::vector<Layer*> withHole = makePages(3);
    withHole[1] = nullptr;
    EXPECT_EQ(PageScrollLayer::create(withHole, 0), nullptr);
    PageScrollLayer* two = PageScrollLayer::create(makePages(2), 0);
    ASSERT_NE(two, nullptr);
    sorting->addChild(two);
    // The second call is refused: the upper end is the pager's own page count, not the maximum of
    // four.
    two->moveToNextPage();
    two->moveToNextPage();
    EXPECT_EQ(two->currentScreen, 2);
}

TEST_F(Pager, MoveToPageIsNotToldToGameThree) {
    sorting->currentPage = -1;
    pager->moveToPage(3);
    EXPECT_EQ(pager->currentScreen, 3);
    EXPECT_EQ(sorting->currentPage, -1);
    EXPECT_EQ(zOrders(pager), (std::vector<int>{1, 1, 100, 7}));
    h->step(0.2);
    EXPECT_GT(std::abs(pager->getPositionX()), 1500);  // still on its way at 0.2 s
    // 0.32 s in all brings the pager to rest on page 3, at -1024 * 2.
    h->step(0.12);
    EXPECT_FLOAT_EQ(pager->getPositionX(), -2048);
}

TEST(PagerInGameOne, ShoppingSceneHearsEveryMove) {
    GameHarness h;
    Director::getInstance()->replaceScene(LoadingScene<game1_play_main>::scene());
    ASSERT_TRUE(h.runUntilScene("game1_play_main"));
    game1_play_main* shopping = game1_play_main::sharedgame1_play_main();
    ASSERT_NE(shopping, nullptr);
    Sprite* dots[4];
    // The test puts its own sprites in the dot slots, so the textures that a move sets can be read
    // from known objects.
    for (int i = 0; i < 4; ++i) {
        dots[i] = Sprite::create("img/dummy/blank.png");
        shopping->addChild(dots[i]);
        shopping->pageDots[i] = dots[i];
    }
    PageScrollLayer* pager = shopping->scroller;
    ASSERT_NE(pager, nullptr);

    pager->moveToNextPage();
    EXPECT_EQ(shopping->currentPage, 2);
    EXPECT_EQ(dots[1]->getTexture(), picture("img/btn/parents_all_bt_01.png"));
    EXPECT_EQ(dots[0]->getTexture(), picture("img/btn/parents_all_bt_02.png"));
    Sprite* title = shopping->categoryTitle;
    ASSERT_NE(title, nullptr);
    // The next move replaces this title. The extra reference keeps the object alive so its parent
    // and actions can still be read, and must be released only after those checks.
    title->retain();
    EXPECT_EQ(title->getTexture(), picture("img/game_01/vorlin_game01_categori_02.png"));
    EXPECT_EQ(title->getPosition(), Vec2(320, 220));
    EXPECT_EQ(title->getLocalZOrder(), 12);

    // Unlike game three's scene, this one is also told of a direct jump.
    pager->moveToPage(4);
    EXPECT_EQ(shopping->currentPage, 4);
    EXPECT_EQ(shopping->categoryTitle->getTexture(), picture("img/game_01/vorlin_game01_categori_04.png"));
    EXPECT_EQ(title->getParent(), nullptr);  // the earlier title was replaced
    EXPECT_EQ(title->getNumberOfRunningActions(), 0u);
    title->release();
    h.step(1.25);
    EXPECT_FLOAT_EQ(shopping->categoryTitle->getScale(), 0);  // popped up and vanished
}

// The swipe handlers, driven directly (the pager registers no listener of its own).
class PagerSwipe : public WidgetStage, public ::testing::WithParamInterface<float> {
protected:
    // The base set-up calls this while building the harness, so the width is in force before the
    // pager is created.
    GameHarness::Options options() const override {
        GameHarness::Options o;
        o.width = GetParam();
        return o;
    }
    void SetUp() override {
        WidgetStage::SetUp();
        pager = PageScrollLayer::create(makePages(4), 0);
        stage->addChild(pager);
    }
    // A swipe by dx from x = 600; returns the page afterwards.
    int swipe(int dx) {
        Touch t(7, Vec2(600, 300));
        EXPECT_TRUE(pager->onTouchBegan(&t, nullptr));
        t.moveTo(Vec2(600 + float(dx), 300));
        pager->onTouchMoved(&t, nullptr);
        // While dragged, the pager follows the finger from the current page's resting place, even
        // beyond the first or last page. On page 2 at width 1024, a drag of -129 gives -1024 - 129
        // = -1153.
        EXPECT_FLOAT_EQ(pager->getPositionX(), float((1 - pager->currentScreen) * pager->scrollWidth + dx));
        pager->onTouchEnded(&t, nullptr);
        h->step(0.35);
        EXPECT_FLOAT_EQ(pager->getPositionX(), -float(pager->currentScreen - 1) * pager->winSize.width);
        return pager->currentScreen;
    }
    PageScrollLayer* pager = nullptr;
};

TEST_P(PagerSwipe, TurnsOnlyPastAnEighthOfTheVisibleWidth) {
    int width = int(GetParam());
    EXPECT_EQ(pager->scrollWidth, width);
    // Integer division gives 128 for 1024 and 170 for 1366. A swipe of exactly that length snaps
    // back and one point more turns the page. Each swipe starts on the page the previous one left,
    // so their order matters.
    int threshold = width / 8;
    EXPECT_EQ(swipe(-threshold), 1);
    EXPECT_EQ(swipe(-threshold - 1), 2);
    EXPECT_EQ(swipe(threshold), 2);
    EXPECT_EQ(swipe(threshold + 1), 1);
    EXPECT_EQ(swipe(threshold + 1), 1);  // already on the first page: snaps back
    for (int i = 0; i < 3; ++i) swipe(-threshold - 1);
    EXPECT_EQ(pager->currentScreen, 4);
    EXPECT_EQ(swipe(-threshold - 50), 4);  // already on the last page
}

INSTANTIATE_TEST_SUITE_P(Widths, PagerSwipe, ::testing::Values(1024.0f, 1366.0f));

using ScrollMenuTest = WidgetStage;

TEST_F(ScrollMenuTest, CancelsAPressThatTravelledMoreThan25Points) {
    int activated = 0;
    MenuItemImage* item = MenuItemImage::create("img/moreapps/icon_1.png", "img/moreapps/icon_1.png",
                                                [&activated](Ref*) { ++activated; });
    ScrollMenu* menu = ScrollMenu::create(item, nullptr);
    ASSERT_NE(menu, nullptr);
    menu->setPosition(500, 400);
    stage->addChild(menu);
    struct Case {
        float dx, dy;
        bool activates;
    } cases[] = {
        {0, 0, true},      {25, 0, true},      {-25, 0, true},      {0, 25, true},      {0, -25, true},
        {25.5f, 0, false}, {-25.5f, 0, false}, {0, 25.5f, false},   {0, -25.5f, false}, {30, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        activated = 0;
        // A frame runs after each event, so press, move and release are handled one at a time. The
        // limit itself still counts as a press: 25 activates, 25.5 does not.
        h->touchDown(0, 500, 400);
        h->frames(1);
        h->touchMove(0, 500 + c.dx, 400 + c.dy);
        h->frames(1);
        h->touchUp(0, 500 + c.dx, 400 + c.dy);
        h->frames(1);
        EXPECT_EQ(activated, c.activates ? 1 : 0);
        EXPECT_FALSE(item->isSelected());
        // The start stays at the point of the press and does not follow the finger; travel is
        // measured from there.
        EXPECT_EQ(menu->startLocation, Vec2(500, 400));
    }
}

TEST_F(ScrollMenuTest, LetsTouchesThroughToWhatLiesUnder) {
    int under = 0, items = 0;
    MenuItemImage* below = MenuItemImage::create("img/moreapps/icon_2.png", "img/moreapps/icon_2.png",
                                                 [&under](Ref*) { ++under; });
    Menu* plain = Menu::create(below, nullptr);
    plain->setPosition(500, 400);
    stage->addChild(plain, 0);
    MenuItemImage* item = MenuItemImage::create("img/moreapps/icon_1.png", "img/moreapps/icon_1.png",
                                                [&items](Ref*) { ++items; });
    ScrollMenu* menu = ScrollMenu::create(item, nullptr);
    menu->setPosition(500, 400);
    stage->addChild(menu, 5);
    // One tap lands on both items, which share a position. Both counters must rise, so the upper
    // menu reacts without swallowing the touch.
    h->tap(500, 400);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(under, 1);
}
