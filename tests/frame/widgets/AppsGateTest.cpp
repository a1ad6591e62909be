/*
 * Covers the multiplication question that stands before the app page, and the two menu buttons,
 * one leading to the shop page and one to that gate. The gate tests seed the random generator,
 * show the gate, read its numbers and answer items, and tap at window positions computed from
 * them. The result is read from the log, the bridge lines and whether the gate is still the top
 * popup. The button tests place a button on a stage or on the real menu page and follow its rise
 * and its tap.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "frame/moreapps.h"
#include "frame/popup_apps.h"
#include "frame/shop.h"
#include "frame/shop_detail.h"
#include "frame/widgets/WidgetStage.h"
#include "hubs/index_page.h"

using namespace engine;
using Lines = std::vector<std::string>;

namespace {

// The gate's three answer items, left to right.
std::vector<MenuItem*> answers(popup_apps* gate) {
    // The items sit in separate menus, so their own positions cannot be compared. Sorting by
    // window x gives the order the player sees, whatever the order of the children.
    std::vector<MenuItem*> items;
    for (Node* n : gate->panel->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(n))
            for (Node* c : menu->getChildren())
                if (auto* item = dynamic_cast<MenuItem*>(c)) items.push_back(item);
    std::sort(items.begin(), items.end(), [](MenuItem* x, MenuItem* y) {
        return x->convertToWorldSpaceAR(Vec2()).x < y->convertToWorldSpaceAR(Vec2()).x;
    });
    return items;
}

// Takes the first label that is a direct child of the panel, or null. The answer texts are not
// found here, as they lie deeper, inside their menu items.
Label* question(popup_apps* gate) {
    for (Node* n : gate->panel->getChildren())
        if (auto* l = dynamic_cast<Label*>(n)) return l;
    return nullptr;
}

// The node's anchor point in window coordinates, which can be passed straight to tap().
Vec2 where(Node* n) { return n->convertToWorldSpaceAR(Vec2()); }

}  // namespace

class AppsGate : public WidgetStage {
protected:
    // A gate for app `index`, shown after seeding the generator, popped in.
    popup_apps* open(long seed, int index = 3) {
        // The index is set before show(), and the seed right before it too, so the numbers depend
        // on the seed alone. The 0.35 s let the panel finish popping in, and the records are
        // cleared so that a test sees just what its own taps cause.
        popup_apps* gate = popup_apps::create();
        EXPECT_NE(gate, nullptr);
        EXPECT_EQ(gate->index, 0);
        gate->setIndex(index);
        srand48(seed);
        gate->show();
        h->step(0.35);
        h->clearRecords();
        return gate;
    }
};

// Forty fixed seeds give the same forty questions in each run. They have to bring up all three
// layouts at least once, which the last check demands.
TEST_F(AppsGate, AsksAProductWithOneRightAnswerAmongThree) {
    std::set<int> layouts;
    for (long seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        newStage();
        popup_apps* gate = open(seed);
        int a = gate->a, b = gate->b;
        EXPECT_GE(a, 2);
        EXPECT_LE(a, 9);
        EXPECT_GE(b, 2);
        EXPECT_LE(b, 9);
        EXPECT_EQ(gate->getLocalZOrder(), 2147483647);
        EXPECT_EQ(gate->panel->getPosition(), Vec2(512, 384));
        EXPECT_FLOAT_EQ(gate->panel->getScale(), 1.0f);
        ASSERT_NE(question(gate), nullptr);
        EXPECT_EQ(question(gate)->getString(), std::to_string(a) + " X " + std::to_string(b) + " = ?");
        std::vector<MenuItem*> items = answers(gate);
        ASSERT_EQ(items.size(), 3u);
        std::vector<int> tags{items[0]->getTag(), items[1]->getTag(), items[2]->getTag()};
        // In row r the product stands in column r; the other two are off by one factor. With a = 3
        // and b = 4 the rows read 12, 8, 9, then 16, 12, 15, then 16, 15, 12.
        const std::vector<int> rows[3] = {
            {a * b, (a - 1) * b, a * (b - 1)},
            {(a + 1) * b, a * b, a * (b + 1)},
            {(a + 1) * b, a * (b + 1), a * b},
        };
        // No two rows can be equal, since the product stands in a different column in each, so at
        // most one matches. -1 means the tags fit none.
        int row = -1;
        for (int r = 0; r < 3; ++r)
            if (tags == rows[r]) row = r;
        ASSERT_NE(row, -1) << tags[0] << " " << tags[1] << " " << tags[2];
        layouts.insert(row);
        for (int i = 0; i < 3; ++i) {
            auto* label = dynamic_cast<MenuItemLabel*>(items[i]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getLabel()->getString(), std::to_string(tags[i]));
            // On the 1024 x 768 stage the items are at x 382, 512 and 642, and at y 194, which is
            // 60 above the panel's lower edge.
            EXPECT_EQ(where(items[i]), Vec2(512 - 130 + 130.0f * float(i), 384 - 250 + 60));
            // in a menu of its own, drawn over (and taking touches before) everything
            EXPECT_EQ(items[i]->getParent()->getChildrenCount(), 1u);
            // The largest int, 2147483647, has no exact float, and the nearest one is 2147483648.
            EXPECT_EQ(items[i]->getParent()->getGlobalZOrder(), 2147483648.0f);
        }
        // with a = b the two wrong answers of layouts 1 and 2 read the same; only a x b counts
        int right = row == 0 ? 0 : row == 1 ? 1 : 2;
        int wrong = right == 0 ? 1 : 0;
        // Odd seeds tap the right answer and even ones a wrong one, so both outcomes are met many
        // times.
        Vec2 at = where(items[seed % 2 ? right : wrong]);
        h->tap(at.x, at.y);
        EXPECT_EQ(h->sounds(), Lines{"snd/sfx/pop_small.wav"});
        if (seed % 2) {
            EXPECT_TRUE(h->logged("right"));
            // The 3 is the default index given to open(), so the app chosen before show() is the
            // one passed on. The order of the two lines is part of the check.
            EXPECT_EQ(h->bridgeLines(), (Lines{"trackEvent (I)V 1000", "moreapps (I)V 3"}));
        } else {
            EXPECT_FALSE(h->logged("right"));
            EXPECT_TRUE(h->bridgeLines().empty());
        }
        h->frames(1);
        // Either answer closes the gate; a wrong one gives no second try.
        EXPECT_EQ(top<popup_apps>(), nullptr);
        EXPECT_TRUE(h->logged("popup_apps::~popup_apps()"));
    }
    EXPECT_EQ(layouts.size(), 3u);
}

TEST_F(AppsGate, TouchOutsideThePanelOnlyCloses) {
    popup_apps* gate = open(7);
    // The panel is centred at y 384 and 500 high, so its upper edge is at 634. This tap at 584 is
    // on it, the next at 644 is not.
    h->tap(512, 384 + 200);  // on the panel, away from the answers
    EXPECT_TRUE(gate->isShown());
    h->tap(512, 384 + 260);  // above the 700 x 500 panel
    EXPECT_TRUE(h->bridgeLines().empty());
    h->frames(1);
    EXPECT_EQ(top<popup_apps>(), nullptr);
    EXPECT_TRUE(h->logged("popup_apps::~popup_apps()"));
}

// Font name and size are static and shared by all font items, so a change left behind by the gate
// would alter menus built later.
TEST_F(AppsGate, TheSharedItemFontIsLeftAsItWas) {
    std::string font = MenuItemFont::getFontName();
    int size = MenuItemFont::getFontSize();
    open(3);
    EXPECT_EQ(MenuItemFont::getFontName(), font);
    EXPECT_EQ(MenuItemFont::getFontSize(), size);
}

using AppButtons = WidgetStage;

TEST_F(AppButtons, ShopButtonOpensTheShopPage) {
    shop* button = shop::create();
    ASSERT_NE(button, nullptr);
    stage->addChild(button);
    h->frames(1);
    EXPECT_TRUE(h->logged("shop"));
    EXPECT_FLOAT_EQ(button->button->getScale(), 0.8f);
    EXPECT_EQ(button->buttonMenu->getPosition(), Vec2(1024 - 90, -110));
    h->step(2.3);
    // The menu started at y -110, below the window; the tap lands 200 points above that, where the
    // button is after its rise.
    h->tap(1024 - 90, 90);
    EXPECT_TRUE(h->soundPlayed("snd/sfx/pop_small.wav"));
    EXPECT_NE(top<shop_detail>(), nullptr);
    newStage();
    EXPECT_TRUE(h->logged("shop::~shop()"));
}

// The position is sampled 0.1 s before the delay ends, 0.2 s after it and 1.4 s after it: not
// moved, on its way, arrived. The flag is set before create(), so the button finds it in place
// from the start.
TEST_F(AppButtons, MoreAppsRisesLaterOnTheFirstMenuVisit) {
    struct Case {
        bool firstVisit;
        double delay;
    } cases[] = {{true, 9.5}, {false, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstVisit);
        newStage();
        Management::sharedManagement()->isFirstMenuVisit = c.firstVisit;
        moreapps* button = moreapps::create();
        stage->addChild(button);
        EXPECT_GE(button->iconNumber, 1);
        EXPECT_LE(button->iconNumber, 6);
        EXPECT_EQ(button->buttonMenu->getPosition(), Vec2(1024 - 70, -130));
        h->step(c.delay - 0.1);
        EXPECT_FLOAT_EQ(button->button->getPositionY(), 0);
        h->step(0.3);
        EXPECT_GT(button->button->getPositionY(), 0);
        h->step(1.2);
        // The menu stays at y -130 and the button moves inside it, so 200 here is y 70 in the
        // window, where the next test taps.
        EXPECT_FLOAT_EQ(button->button->getPositionY(), 200);
    }
}

TEST_F(AppButtons, MoreAppsOpensTheGateForItsApp) {
    Management::sharedManagement()->isFirstMenuVisit = false;
    moreapps* button = moreapps::create();
    stage->addChild(button);
    // The later-visit delay of 2.0 s plus time for the rise.
    h->step(3.3);
    h->clearRecords();
    h->tap(1024 - 70, 70);
    EXPECT_TRUE(h->soundPlayed("snd/sfx/pop_small.wav"));
    popup_apps* gate = top<popup_apps>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->index, button->iconNumber);
}

// Uses the real menu page instead of a bare stage, because the flag that blocks the button belongs
// to that page.
TEST(AppButtonsOnTheMenu, MoreAppsDoesNothingWhileTheGrownUpsPageIsDown) {
    GameHarness h;
    Management::sharedManagement()->isFirstMenuVisit = false;
    Director::getInstance()->replaceScene(LoadingScene<index_page>::scene());
    ASSERT_TRUE(h.runUntilScene("index_page"));
    index_page* menu = index_page::sharedindex_page();
    ASSERT_NE(menu, nullptr);
    moreapps* button = moreapps::create();
    menu->addChild(button, 2000);
    menu->isParentsOpen = true;
    h.clearRecords();
    // Calls the callback directly, so the button need not have risen and no other node can take
    // the tap.
    button->callbackapp(button->button);
    EXPECT_TRUE(h.sounds().empty());
    for (Node* n : Director::getInstance()->getRunningScene()->getChildren())
        EXPECT_EQ(dynamic_cast<popup_apps*>(n), nullptr);
    // Repeats the same call with just the flag changed, which shows that the flag alone held the
    // button back.
    menu->isParentsOpen = false;
    button->callbackapp(button->button);
    EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.wav"));
}
