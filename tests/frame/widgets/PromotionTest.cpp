/*
 * Checks which promotion a scene is given on which date, and what the promotion widgets and their
 * pages do when touched. The date has to be set before the harness is built, so the fixtures hand
 * it over through options(). Each pick runs on a throwaway layer, and its returned choice is
 * compared with what really appeared there or went over the bridge. The widget tests then follow a
 * tap from the rising button to the page it opens, and read the page's effects from the harness
 * records of sounds, log and bridge lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/PromotionPick.h"
#include "frame/shop_detail.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"
#include "frame/tarvo_detail.h"
#include "frame/widgets/WidgetStage.h"
#include "hubs/popup_gate.h"

using namespace engine;
using Kind = PromotionPick::Kind;
using Choice = PromotionPick::Choice;
using Lines = std::vector<std::string>;

namespace {

const char* const kAdPanel = "addPanelToView ()V";

const char* name(Kind k) {
    switch (k) {
        case Kind::MainMenu: return "main menu";
        case Kind::Counter: return "counter";
        case Kind::Kitchen: return "kitchen";
        case Kind::Minigame: return "minigame";
        case Kind::Minigame6: return "minigame 6";
    }
    return "?";
}

// What the pick placed on `layer`: the widget at z 990 and (0, 0), or the ad panel.
Choice placed(Layer* layer, const Lines& bridge) {
    // The ad panel leaves no node on the layer and shows only as a bridge line. A widget therefore
    // wins when both are present, as when the kitchen places a banner and asks for the panel as
    // well.
    Choice c = Choice::None;
    for (Node* n : layer->getChildren()) {
        EXPECT_EQ(n->getLocalZOrder(), 990);
        EXPECT_EQ(n->getPosition(), Vec2(0, 0));
        if (dynamic_cast<shop_icn*>(n)) c = Choice::Icon;
        else if (dynamic_cast<tarvo_banner*>(n)) c = Choice::Banner;
    }
    EXPECT_LE(layer->getChildrenCount(), 1u);
    if (c == Choice::None && !bridge.empty()) c = Choice::AdPanel;
    return c;
}

}  // namespace

class PromoOnDate : public WidgetStage {
protected:
    // The base SetUp calls this once, so a change to date after that has no effect on the running
    // harness.
    GameHarness::Options options() const override {
        GameHarness::Options o;
        o.date = date;
        return o;
    }
    // One pick on a fresh layer of the running scene; what it placed.
    Choice pick(Kind kind, int* adPanels = nullptr) {
        Layer* layer = Layer::create();
        stage->addChild(layer);
        // Clearing right before the run makes the bridge lines those of this pick alone.
        h->clearRecords();
        Choice c = PromotionPick::run(layer, kind);
        Lines bridge = h->bridgeLines();
        for (const auto& line : bridge) EXPECT_EQ(line, kAdPanel);
        // The number matters beside the choice, because a kitchen pick can ask for the panel
        // twice.
        if (adPanels) *adPanels = int(bridge.size());
        EXPECT_EQ(placed(layer, bridge), c);
        // Taking the layer away keeps widgets from piling up over the many picks of one test.
        layer->removeFromParent();
        return c;
    }
    std::string date;
};

// Leaves the harness unbuilt until a test names its date, so that one test can go through several
// dates by calling start() for each.
class PromoWindow : public PromoOnDate {
protected:
    void SetUp() override {}
    void start(const char* d) {
        date = d;
        PromoOnDate::SetUp();
    }
};

TEST_F(PromoWindow, DateWindowOfEachSceneKind) {
    // In 2016 the dates from 1 to 21 December give nothing to any kind, while 30 November, 22 and
    // 31 December serve them all. The dates in 2015 and 2017 serve the main menu alone, even 10
    // December 2017, whose day falls within the span closed in 2016.
    struct Case {
        const char* date;
        bool menu, others;
    } cases[] = {
        {"2016-12-01T09:00:00", false, false},
        {"2016-12-21T23:59:00", false, false},
        {"2016-12-22T00:01:00", true, true},
        {"2016-11-30T12:00:00", true, true},
        {"2016-12-31T12:00:00", true, true},
        {"2017-12-10T12:00:00", true, false},
        {"2015-12-22T12:00:00", true, false},
    };
    const Kind kinds[] = {Kind::MainMenu, Kind::Counter, Kind::Kitchen, Kind::Minigame, Kind::Minigame6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        start(c.date);
        for (Kind k : kinds) {
            SCOPED_TRACE(name(k));
            bool expected = k == Kind::MainMenu ? c.menu : c.others;
            // Picks inside the window may move the count, so it is read afresh before each one. A
            // pick outside the window must leave it as it was.
            int before = Management::sharedManagement()->promoCount;
            Choice got = pick(k);
            EXPECT_EQ(got != Choice::None, expected);
            if (!expected) {
                EXPECT_EQ(Management::sharedManagement()->promoCount, before);
            }
        }
        // start() builds the new harness before the assignment to h would destroy the old one.
        // Without this reset two games would exist at once.
        h.reset();
    }
}

class Promo2016 : public PromoOnDate {
protected:
    void SetUp() override {
        date = "2016-12-22T10:00:00";
        PromoOnDate::SetUp();
    }
};

TEST_F(Promo2016, KitchenAndMinigamesShareTheRotation) {
    // The kinds draw on one count, which goes up by one per pick. Its remainder by 3 chooses: 1
    // the banner, 2 the ad panel, 0 the icon. Minigame 6 differs, taking the icon on even counts
    // and the ad panel on an odd multiple of 3. The kitchen adds one more panel call to whatever
    // it drew, so count 8 gives 2 calls and count 9 an icon with 1. The order of the rows matters,
    // since each relies on the count left by the one before.
    struct Step {
        Kind kind;
        int count;
        Choice choice;
        int adPanels;
    } steps[] = {
        {Kind::Kitchen, 1, Choice::Banner, 1},    // then the ad panel once more
        {Kind::Minigame, 2, Choice::AdPanel, 1},  // 2 % 3 = 2
        {Kind::Minigame6, 3, Choice::AdPanel, 1}, // odd, 3 % 3 = 0
        {Kind::Minigame6, 4, Choice::Icon, 0},    // even
        {Kind::Minigame6, 5, Choice::AdPanel, 1}, // odd, 5 % 3 = 2
        {Kind::Minigame, 6, Choice::Icon, 0},
        {Kind::Minigame6, 7, Choice::Banner, 0},  // odd, 7 % 3 = 1
        {Kind::Kitchen, 8, Choice::AdPanel, 2},
        {Kind::Kitchen, 9, Choice::Icon, 1},
        {Kind::Minigame, 10, Choice::Banner, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << name(s.kind) << " " << s.count);
        int ads = -1;
        EXPECT_EQ(pick(s.kind, &ads), s.choice);
        EXPECT_EQ(Management::sharedManagement()->promoCount, s.count);
        EXPECT_EQ(ads, s.adPanels);
    }
}

TEST_F(Promo2016, SecondMinigameOfARunFollowsTheKitchen) {
    EXPECT_EQ(pick(Kind::Kitchen), Choice::Banner);
    // An ordinary minigame would get the ad panel here, as 2 % 3 = 2.
    EXPECT_EQ(pick(Kind::Minigame6), Choice::Icon);  // 2 is even
}

TEST_F(Promo2016, MenuAndCounterDrawTwiceWithoutTouchingTheRotation) {
    for (Kind k : {Kind::MainMenu, Kind::Counter}) {
        SCOPED_TRACE(name(k));
        int icons = 0, banners = 0, ads = 0;
        const int runs = 900;
        // Both kinds start from the same point of the drand48 sequence.
        srand48(4242);
        for (int i = 0; i < runs; ++i) {
            switch (pick(k)) {
                case Choice::Icon: ++icons; break;
                case Choice::Banner: ++banners; break;
                case Choice::AdPanel: ++ads; break;
                case Choice::None: ADD_FAILURE(); break;
            }
        }
        EXPECT_EQ(Management::sharedManagement()->promoCount, 0);
        // 1/3, 2/9 and 4/9
        EXPECT_NEAR(icons, runs / 3, 45);
        EXPECT_NEAR(banners, runs * 2 / 9, 45);
        EXPECT_NEAR(ads, runs * 4 / 9, 45);
    }
}

using PromoWidgets = WidgetStage;

TEST_F(PromoWidgets, IconRisesIntoTheCornerAndOpensTheShopPage) {
    shop_icn* icon = shop_icn::create();
    ASSERT_NE(icon, nullptr);
    stage->addChild(icon, 990);
    h->frames(1);
    EXPECT_TRUE(h->logged("shop_icn"));
    EXPECT_GE(icon->iconNumber, 1);
    EXPECT_LE(icon->iconNumber, 10);
    EXPECT_EQ(icon->buttonMenu->getPosition(), Vec2(1024 - 90, -110));
    EXPECT_EQ(icon->buttonMenu->getLocalZOrder(), 12);
    h->step(1.0);
    EXPECT_NEAR(icon->button->getPositionY(), 0, 4);  // the delay
    h->step(1.3);
    // The menu stays at -110, so a button at 200 within it stands at 90 on the screen, which is
    // where the tap below lands.
    EXPECT_FLOAT_EQ(icon->button->getPositionY(), 200);

    h->clearRecords();
    h->tap(1024 - 90, 90);
    EXPECT_TRUE(h->soundPlayed("snd/sfx/pop_small.wav"));
    // a grown-ups' gate stands before the page
    popup_gate* gate = top<popup_gate>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->index, 3);
    EXPECT_EQ(top<shop_detail>(), nullptr);
    h->step(0.35);
    // The numbers are read from the gate itself, so the right answer is found by its tag, the
    // product of a and b, and tapped wherever it stands.
    for (MenuItemFont* item : gate->answers)
        if (item->getTag() == gate->a * gate->b) {
            Vec2 p = item->convertToWorldSpaceAR(Vec2());
            h->tap(p.x, p.y);
            break;
        }
    shop_detail* page = top<shop_detail>();
    ASSERT_NE(page, nullptr);
    // This is the largest 32-bit signed integer, so no sibling can have a higher z order.
    EXPECT_EQ(page->getLocalZOrder(), 2147483647);
    EXPECT_TRUE(h->bridgeLines().empty());
}

TEST_F(PromoWidgets, ButtonTappedWhileRisingOpensItsPage) {
    struct Case {
        const char* what;
        Node* (*make)();
        bool shopPage;
    } cases[] = {
        {"icon", [] { return static_cast<Node*>(shop_icn::create()); }, true},
        {"banner", [] { return static_cast<Node*>(tarvo_banner::create()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newStage();
        // The cast is unchecked, so a widget added to the table must derive from PromoButtonLayer.
        auto* layer = static_cast<PromoButtonLayer*>(c.make());
        stage->addChild(layer, 990);
        h->step(1.5);  // halfway up
        // The button is moving, so its place is taken right before the tap, with no time stepped
        // in between.
        Vec2 at = layer->button->convertToWorldSpaceAR(Vec2());
        EXPECT_GT(at.y, -110);
        EXPECT_LT(at.y, 90);
        h->tap(at.x, at.y);
        // the icon's page stands behind a grown-ups' gate
        EXPECT_NE(c.shopPage ? static_cast<Node*>(top<popup_gate>()) : top<tarvo_detail>(), nullptr);
        // Replacing the scene must destroy the widget and its page even though the tap came in
        // mid-rise. newStage() clears the records first, so the destructor lines found below come
        // from this replacement.
        newStage();
        EXPECT_TRUE(h->logged(c.shopPage ? "shop_icn::~shop_icn()" : "tarvo_banner::~tarvo_banner()"));
        if (!c.shopPage) {
            EXPECT_TRUE(h->logged("tarvo_detail::~tarvo_detail()"));
        }
    }
}

TEST_F(PromoWidgets, OpenDetailOpensTheShopPageWithoutAClick) {
    shop_icn* icon = shop_icn::create();
    stage->addChild(icon);
    h->frames(1);
    h->clearRecords();
    icon->openDetail();
    // The page is there at once, with no gate to answer as there is after a tap on the button.
    EXPECT_NE(top<shop_detail>(), nullptr);
    EXPECT_TRUE(h->sounds().empty());
}

class ShopDetail : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        page = shop_detail::create();
        ASSERT_NE(page, nullptr);
        page->show();
        // The taps in these tests use resting coordinates, so they would miss while the page is
        // still moving.
        h->step(0.9);  // the page has dropped in
        h->clearRecords();
    }
    shop_detail* page = nullptr;
};

TEST_F(ShopDetail, DropsInOverAVeil) {
    EXPECT_EQ(page->getParent(), runningScene());
    EXPECT_EQ(page->getLocalZOrder(), 2147483647);
    ASSERT_NE(page->panel, nullptr);
    EXPECT_EQ(page->panel->getPosition(), Vec2(512, 384));
    EXPECT_EQ(page->panel->getLocalZOrder(), 10);
    auto* veil = dynamic_cast<LayerColor*>(page->getChildren().front());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getOpacity(), 100);
}

TEST_F(ShopDetail, EachLinkSendsItsCodeAndStaysOpen) {
    // the 1100 x 680 background rests with its corner at (-38, 44)
    struct Case {
        const char* what;
        Vec2 at;
        int n;
    } cases[] = {
        {"icon 1", {-38 + 550 - 380, 44 + 270}, 1},
        {"icon 5", {-38 + 550 + 380, 44 + 270}, 5},
        {"icon 6", {-38 + 550 - 380, 44 + 100}, 6},
        {"icon 7", {-38 + 550 - 190, 44 + 100}, 7},
        {"icon 10", {-38 + 550 + 380, 44 + 100}, 10},
        {"left banner", {-38 + 550 - 260, 44 + 520}, 101},
        {"right banner", {-38 + 550 + 260 + 200, 44 + 520}, 102},  // at scale 1.65 it reaches further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->clearRecords();
        h->tap(c.at.x, c.at.y);
        EXPECT_EQ(h->sounds(), Lines{"snd/sfx/pop_small.wav"});
        // Each link sends two calls in this order, the tracking one with 20000 added: icon 5 gives
        // 20005 and then 5, the left banner 20101 and then 101.
        EXPECT_EQ(h->bridgeLines(), (Lines{"trackEvent (I)V " + std::to_string(20000 + c.n),
                                           "crosspromotion (I)V " + std::to_string(c.n)}));
        if (c.n <= 10) {
            EXPECT_TRUE(h->logged(std::to_string(c.n)));
        }
        EXPECT_TRUE(page->isShown());
    }
}

TEST_F(ShopDetail, ShopHandlerOpensTheShopOfItsSender) {
    MenuItemImage* item = MenuItemImage::create("img/moreapps/icon_1.png", "img/moreapps/icon_1.png", nullptr);
    item->setTag(4);
    // The handler is called directly with an item that is on no page, so the tag alone decides
    // which shop is opened.
    page->shop_detail_shop(item);
    EXPECT_EQ(h->bridgeLines(), Lines{"openShop (I)V 4"});
    EXPECT_TRUE(page->isShown());
}

TEST_F(ShopDetail, TouchesBesideTheLinksDoNothingAndCloseButtonCloses) {
    h->tap(512, 720);   // on the veil above the background
    // This is the middle of the gap: icons 3 and 4 are centred at x 512 and 702, the rows at y 314
    // and 144.
    h->tap(607, 229);   // on the background between the icons
    EXPECT_TRUE(h->bridgeLines().empty());
    EXPECT_TRUE(page->isShown());
    h->tap(1024 - 60, 768 - 60);
    EXPECT_EQ(h->sounds(), Lines{"snd/sfx/pop_small.wav"});
    EXPECT_TRUE(h->bridgeLines().empty());
    h->frames(1);
    EXPECT_TRUE(h->logged("shop_detail::~shop_detail()"));
    EXPECT_EQ(top<shop_detail>(), nullptr);
}

TEST_F(PromoWidgets, TarvoPageOpensTheStoreOnAnyTouchButItsClose) {
    tarvo_detail* page = tarvo_detail::create();
    ASSERT_NE(page, nullptr);
    page->show();
    h->frames(2);
    EXPECT_EQ(page->getLocalZOrder(), 2147483647);
    // while it is still dropping in
    h->tap(300, 300);
    EXPECT_EQ(h->bridgeLines(), (Lines{"trackEvent (I)V 888", "opentarvo ()V"}));
    h->step(1.0);
    EXPECT_EQ(page->panel->getPosition(), Vec2(512, 384));
    h->clearRecords();
    // A touch far from the panel's centre has the same effect as one near it.
    h->tap(900, 100);
    EXPECT_EQ(h->bridgeLines(), (Lines{"trackEvent (I)V 888", "opentarvo ()V"}));
    EXPECT_TRUE(page->isShown());

    h->clearRecords();
    h->tap(1024 - 60, 768 - 60);
    // The close button must keep its touch from the page, or closing would open the store as well.
    EXPECT_TRUE(h->bridgeLines().empty());
    EXPECT_EQ(h->sounds(), Lines{"snd/sfx/pop_small.wav"});
    h->frames(1);
    EXPECT_TRUE(h->logged("tarvo_detail::~tarvo_detail()"));
    EXPECT_EQ(top<tarvo_detail>(), nullptr);
}
