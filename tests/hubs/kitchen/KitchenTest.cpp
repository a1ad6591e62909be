/*
 * Exercises the kitchen scene: its scrolling background, the chef and sous-chef, the oven, the
 * door, the hotspots that start minigames, and the promotion shown on entering. A test sets the
 * screen, language or date, enters kitchen_main and acts on it with taps, drags or the Back key,
 * then compares node state, recorded sounds and bridge calls, and the scene that follows. Time
 * moves only when a test steps the harness, which lets the oven's cycle be measured to within a
 * few frames. The promotion count lives in the shared Management object, so it carries over from
 * one scene to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../album/HubStage.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"
#include "hubs/kitchen_chef.h"
#include "hubs/kitchen_door.h"
#include "hubs/kitchen_main.h"
#include "hubs/kitchen_oven.h"
#include "hubs/kitchen_suchef.h"

using namespace hubstage;
using engine::Vec2;

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";

// Becomes null when the kitchen is left, which the hotspot test uses as proof that the scene is
// gone.
kitchen_main* kitchen() { return kitchen_main::sharedkitchen_main(); }

// Whether the sprite shows the named frame of the sprite-frame cache.
bool showsFrame(const engine::Sprite* s, const std::string& name) {
    // Frames cut from one sheet share a texture, so the texture alone cannot tell them apart and
    // the origin of the rectangle is compared too. A name the cache does not know gives false.
    engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return f && s->getTexture() == f->getTexture() && s->getTextureRect().origin == f->getRect().origin;
}

// Touch down on the point, `moves` small moves, touch up.
void press(GameHarness& h, Vec2 p, int moves) {
    h.touchDown(0, p.x, p.y);
    h.frames(1);
    for (int i = 1; i <= moves; ++i) {
        // The finger swings between p.x + 1 and p.x, so it never strays from the target. What
        // varies is the number of move events, not the distance, and the frame after each move
        // keeps them separate.
        h.touchMove(0, p.x + float(i % 2), p.y);
        h.frames(1);
    }
    h.touchUp(0, p.x, p.y);
    h.frames(1);
}

}  // namespace

TEST(HubsKitchen, TheKitchenScrollsOnlyOnScreensUpTo1024Wide) {
    struct Case {
        float width;
        // The limit includes 1024 itself, and 1025 is the first width that stays still.
        bool scrolls;
    } cases[] = {{1024, true}, {1025, false}, {1366, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        GameHarness h(screen(c.width));
        enter<kitchen_main>(h);
        engine::ScrollView* view = kitchen()->scrollView;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
        EXPECT_EQ(view->isTouchEnabled(), c.scrolls);
        // Drags to the left by the screen width less 200, which is 824 points at width 1024. The
        // same drag is made on the wide screens, where the offset must not change at all.
        h.drag(c.width - 100, 60, 100, 60, 0.5);
        h.step(1);
        const float BW = view->getContentSize().width;
        if (c.scrolls) {
            EXPECT_LT(view->getContentOffset().x, -100);
            // The offset is negative when scrolled to the right. Its lowest value is the screen
            // width minus the content width, where the background's right edge meets the screen's.
            EXPECT_GE(view->getContentOffset().x, -(BW - c.width));  // no further than the right end
            // Two drags back cover more than the one drag out, so the view must stop at exactly 0
            // and not run past its left end.
            h.drag(100, 60, c.width - 100, 60, 0.5);
            h.drag(100, 60, c.width - 100, 60, 0.5);
            h.step(1);
            EXPECT_EQ(view->getContentOffset().x, 0);
        } else {
            EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
        }
    }
}

TEST(HubsKitchen, TheSousChefStandsFromTheBackgroundsRightEnd) {
    GameHarness h(screen(1366));
    enter<kitchen_main>(h);
    auto bgs = showing(kitchen()->kitchenLayer, "img/kitchen/vorlin_kitchen_bg01.png");
    ASSERT_EQ(bgs.size(), 1u);
    const float BW = bgs[0]->getContentSize().width;
    // The scrollable width is the background's own width, so a new picture of another width moves
    // the right end and the sous-chef with it.
    EXPECT_EQ(kitchen()->scrollView->getContentSize().width, BW);
    EXPECT_EQ(bgs[0]->getPosition(), Vec2(BW / 2, 768 / 2));
    EXPECT_EQ(kitchen()->suchef->getPosition(), Vec2(BW - 240, 220));
    EXPECT_EQ(kitchen()->chef->getPosition(), Vec2(110, 240));
    EXPECT_EQ(label(kitchen()->suchef, kitchen_suchef::kInstance), "breath");
    EXPECT_EQ(label(kitchen()->chef, kitchen_chef::kInstance), "breath");
}

TEST(HubsKitchen, TheChefAndTheSousChefSpeakTheirOwnVoicesInTheirLanguage) {
    const VoicePatterns chef{{"snd/chef/chef_%d_%d.mp3", "snd/chef/chef_kitchen_%d_%d.mp3"}, {4, 4}};
    const VoicePatterns suchef{{"snd/suchef/suchef_%d_%d.mp3", "snd/suchef/suchef_kitchen_%d_%d.mp3"}, {4, 4}};
    for (const VoiceLanguage& c : kVoiceLanguages) {
        SCOPED_TRACE(c.lang);
        // 1024 is the widest screen that still scrolls, and the sous-chef can only be tapped after
        // scrolling to him.
        GameHarness h(screen(1024, c.lang));
        enter<kitchen_main>(h);
        expectVoices(h, kitchen()->chef, chef, c.index);
        EXPECT_EQ(label(kitchen()->chef, kitchen_chef::kInstance), "hi");
        // over to the right end, where the sous-chef stands
        h.drag(900, 60, 100, 60, 0.5);
        h.drag(900, 60, 100, 60, 0.5);
        h.step(1);
        expectVoices(h, kitchen()->suchef, suchef, c.index);  // stops only his own voices
        EXPECT_EQ(label(kitchen()->suchef, kitchen_suchef::kInstance), "hi");
    }
}

TEST(HubsKitchen, TheOvenOpensEveryFourSecondsFromEnteringTheStage) {
    GameHarness h;
    // Gives the harness time at which the stage was entered. All oven times below are measured
    // from it, and a negative value ends the test.
    const double entered = enter<kitchen_main>(h);
    ASSERT_GE(entered, 0);
    kitchen_oven* oven = kitchen()->oven;
    // times at which the oven comes to show its open frame and back to its closed one
    std::vector<double> opened, closed;
    bool open = false;
    // 14.5 seconds hold three full cycles, starting at 4, 8 and 12. The third has closed before
    // the loop ends and the fourth would start only at 16.
    while (h.time() < entered + 14.5) {
        h.frames(1);
        bool nowOpen = showsFrame(oven, "vorlin_kitchen_oven_06.png");
        // Only changes are recorded: the previous state in `open` keeps a frame shown for many
        // ticks from being counted more than once.
        if (nowOpen && !open) opened.push_back(h.time() - entered);
        if (!nowOpen && open) closed.push_back(h.time() - entered);
        open = nowOpen;
    }
    // each cycle: 6 frames of 0.1 s open it, 1.0 s open, 6 frames close it
    ASSERT_EQ(opened.size(), 3u);
    ASSERT_EQ(closed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const double start = 4.0 * (i + 1);
        // The sixth frame appears after five steps of 0.1 s, so the first opening is seen at 4.5
        // s.
        EXPECT_NEAR(opened[i], start + 0.5, 2.5 * kFrame) << i;
        // The open frame stays for the rest of its own 0.1 s, the 1.0 s pause and the first 0.1 s
        // of closing. In the first cycle it goes at 4 + 1.7 = 5.7 s, and that is the moment
        // recorded as closed.
        EXPECT_NEAR(closed[i], start + 0.6 + 1.0 + 0.1, 2.5 * kFrame) << i;
    }
    EXPECT_TRUE(showsFrame(oven, "vorlin_kitchen_oven_01.png"));
}

TEST(HubsKitchen, AnOvenTapWithUpToThreeMovesStartsGame1) {
    struct Case {
        int moves;
        bool starts;
    } cases[] = {{0, true}, {3, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        GameHarness h;
        enter<kitchen_main>(h);
        h.clearRecords();
        press(h, centre(kitchen()->oven), c.moves);
        EXPECT_EQ(h.soundPlayed("snd/sfx/door2.mp3"), c.starts);
        // Three seconds are enough for a change to game1_main to finish, and they also give a
        // wrong start in the four-move case time to show.
        h.step(3);
        EXPECT_EQ(h.sceneName(), c.starts ? "game1_main" : "kitchen_main");
    }
    // a touch that begins beside the oven is not its own
    GameHarness h;
    enter<kitchen_main>(h);
    kitchen_oven* oven = kitchen()->oven;
    // Starts 20 points outside the oven's right edge. The finger then moves onto the oven and
    // lifts there, so only the starting point can rule the touch out.
    Vec2 beside = centre(oven) + Vec2(oven->getContentSize().width / 2 + 20, 0);
    h.touchDown(0, beside.x, beside.y);
    h.frames(1);
    Vec2 on = centre(oven);
    h.touchMove(0, on.x, on.y);
    h.frames(1);
    h.touchUp(0, on.x, on.y);
    h.step(2);
    EXPECT_FALSE(h.soundPlayed("snd/sfx/door2.mp3"));
    EXPECT_EQ(h.sceneName(), "kitchen_main");
}

TEST(HubsKitchen, EachTapOnTheDoorTurnsItAround) {
    GameHarness h;
    enter<kitchen_main>(h);
    kitchen_door* door = kitchen()->door;
    h.clearRecords();
    tapNode(h, door);
    EXPECT_TRUE(door->isOpen);
    // The opening is cut short after 0.1 s. The flag turns at once, and the closing animation
    // begins from frame 03 whatever frame the door had reached.
    h.step(0.1);  // a second tap while it opens: closes from the open frame
    tapNode(h, door);
    EXPECT_FALSE(door->isOpen);
    h.frames(1);
    EXPECT_TRUE(showsFrame(door, "vorlin_kitchen_door_03.png"));
    h.step(0.5);
    EXPECT_TRUE(showsFrame(door, "vorlin_kitchen_door_01.png"));
    tapNode(h, door);
    h.step(0.5);
    EXPECT_TRUE(door->isOpen);
    EXPECT_TRUE(showsFrame(door, "vorlin_kitchen_door_03.png"));
    press(h, centre(door), 4);  // a drag is no tap
    EXPECT_TRUE(door->isOpen);
    // Three taps give three sounds, so closing plays the same sound as opening. The drag adds
    // none.
    EXPECT_EQ(count(h.sounds(), "snd/sfx/door_open1.mp3"), 3);
}

TEST(HubsKitchen, HotspotsOpenTheirMinigames) {
    // Eight hotspots lead to six minigames: 4 and 5 share minigame 4, and 7 and 8 share minigame
    // 6. Targets and spots are matched by index, so both lists must keep the same order.
    const char* targets[] = {"minigame_1_main", "minigame_2_main", "minigame_3_main", "minigame_4_main",
                             "minigame_4_main", "minigame_5_main", "minigame_6_main", "minigame_6_main"};
    const Vec2 spots[] = {{310, 394}, {590, 384}, {900, 394}, {700, 584}, {600, 584}, {1170, 414}, {290, 544}, {430, 544}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        GameHarness h(screen(1366));  // wide enough to show hotspot 6 without scrolling
        enter<kitchen_main>(h);
        h.tap(spots[i].x, spots[i].y);
        ASSERT_FALSE(h.sounds().empty());
        // Only the first sound is compared because a minigame's voice may follow the click in the
        // list.
        EXPECT_EQ(h.sounds().front(), kClick);  // minigames 1 and 3 then start their voice
        EXPECT_TRUE(h.runUntilScene(targets[i], 4));
        EXPECT_EQ(kitchen(), nullptr);
        EXPECT_TRUE(h.logged("kitchen_main::~kitchen_main()"));
    }
}

TEST(HubsKitchen, HotspotsScrollWithTheKitchen) {
    GameHarness h(screen(1024));
    enter<kitchen_main>(h);
    h.drag(900, 60, 300, 60, 0.5);
    h.step(1);
    const float dx = kitchen()->scrollView->getContentOffset().x;
    // Ensures the hotspot is on screen before it is tapped: with an offset below -200 it lies left
    // of 970, inside the 1024 wide view.
    ASSERT_LT(dx, -200);
    // Screen x is kitchen x plus the negative offset; at an offset of -600, for instance, the tap
    // lands at 570.
    h.tap(1170 + dx, 414);  // hotspot 6, scrolled into view
    EXPECT_TRUE(h.runUntilScene("minigame_5_main", 4));
}

TEST(HubsKitchen, WithTheAlbumOpenOnlyTheOvenTheCastAndTheBackKeyAct) {
    GameHarness h;
    enter<kitchen_main>(h);
    ASSERT_NE(openAlbum(h), nullptr);
    h.clearRecords();
    // back, album and down buttons; hotspots 1 to 8 but 6, which lies off a 1024 screen
    // (the album's arrows are hidden on its first page, so hotspot 3 is not under one)
    const Vec2 quiet[] = {{50, 718}, {150, 718}, {974, 718}, {310, 394}, {590, 384},
                          {900, 394}, {700, 584}, {600, 584}, {290, 544}, {430, 544}};
    for (const Vec2& p : quiet) {
        h.tap(p.x, p.y);
        h.step(0.2);
    }
    // The album button is among the points tapped, so the counts must show no click and still just
    // one album.
    EXPECT_EQ(count(h.sounds(), kClick), 0);
    EXPECT_EQ(albums().size(), 1u);
    EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 11"), 0);
    // Waits long enough for a scene change started by any of the taps to become visible.
    h.step(1.5);
    EXPECT_EQ(h.sceneName(), "kitchen_main");

    // the chef greets through the album
    tapNode(h, kitchen()->chef);
    EXPECT_EQ(label(kitchen()->chef, kitchen_chef::kInstance), "hi");

    struct Way {
        bool byOven;
        const char* to;
    } ways[] = {{true, "game1_main"}, {false, "index_page"}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.to);
        // A new game for each way out, because taking either one ends the kitchen.
        GameHarness g;
        enter<kitchen_main>(g);
        ASSERT_NE(openAlbum(g), nullptr);
        g.clearRecords();
        if (w.byOven) tapNode(g, kitchen()->oven);
        else g.back();
        EXPECT_TRUE(g.soundPlayed(w.byOven ? "snd/sfx/door2.mp3" : kClick));
        EXPECT_TRUE(g.runUntilScene(w.to, 4));
        // The album goes with the scene, and its popup state must not stay set in the next one.
        EXPECT_FALSE(popupOpen());
    }
}

TEST(HubsKitchen, ButtonsLeaveForTheMenuTheCounterAndOpenTheAlbum) {
    struct Case {
        Vec2 at;
        const char* to;  // nullptr: the album
    } cases[] = {{{50, 718}, "index_page"}, {{974, 718}, "counter_main"}, {{150, 718}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to ? c.to : "album");
        GameHarness h;
        enter<kitchen_main>(h);
        h.tap(c.at.x, c.at.y);
        EXPECT_EQ(h.sounds().front(), kClick);
        if (c.to) {
            EXPECT_TRUE(h.runUntilScene(c.to, 4));
        } else {
            // The album opens over the kitchen without a scene change, so it can be checked
            // straight after the tap.
            EXPECT_EQ(albums().size(), 1u);
            EXPECT_TRUE(popupOpen());
        }
    }
}

TEST(HubsKitchen, InsideThePromotionWindowThePickRotatesAndTheAdPanelComesOnceMore) {
    struct Case {
        const char* date;
        // The scene adds one to the count and picks by the remainder after division by 3: 1 gives
        // the banner, 2 the ad panel and 0 the icon. A count of 2 before entering becomes 3, hence
        // the icon.
        int countBefore;
        bool icon, banner;
        // Inside the window the kitchen adds the panel once whatever the pick, and a second time
        // when the panel is the pick. Outside it there are no calls. The dates of 21 and 22
        // December test the edge of the window.
        int kidoz;  // showKidoz calls
    } cases[] = {
        {"2016-06-15T10:00:00", 0, false, true, 1}, {"2016-06-15T10:00:00", 1, false, false, 2},
        {"2016-06-15T10:00:00", 2, true, false, 1}, {"2016-12-21T10:00:00", 0, false, false, 0},
        {"2016-12-22T10:00:00", 0, false, true, 1}, {"2026-06-15T10:00:00", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " after " + std::to_string(c.countBefore));
        GameHarness::Options o;
        o.date = c.date;
        GameHarness h(o);
        // Must be set before entering, since the pick is made while the scene is set up.
        Management::sharedManagement()->promoCount = c.countBefore;
        enter<kitchen_main>(h);
        EXPECT_EQ(findAll<shop_icn>(kitchen()).size(), c.icon ? 1u : 0u);
        EXPECT_EQ(findAll<tarvo_banner>(kitchen()).size(), c.banner ? 1u : 0u);
        EXPECT_EQ(count(h.bridgeLines(), "addPanelToView ()V"), c.kidoz);
        h.clearRecords();
        h.back();
        h.runUntilScene("index_page", 4);
        EXPECT_GE(count(h.bridgeLines(), "hidePanelToView ()V"), 1);
    }
}

// On 22 December 2016 the kitchen and its minigames share one rotation of the promotion:
// each scene that picks moves it on, whichever scene it is.
TEST(HubsKitchen, ThePromotionRotatesAcrossTheKitchenAndItsMinigames) {
    GameHarness::Options o = screen(1366);
    o.date = "2016-12-22T10:00:00";
    GameHarness h(o);
    enum Promo { Icon, Banner, AdPanel };
    // The ad panel is no node that could be searched for, so it is reported when neither icon nor
    // banner is found. The bridge calls gathered in adPanels are what show that it really was
    // added.
    auto shown = [&]() {
        engine::Node* layer = h.layer();
        if (!findAll<shop_icn>(layer).empty()) return Icon;
        if (!findAll<tarvo_banner>(layer).empty()) return Banner;
        return AdPanel;
    };
    std::vector<Promo> got;
    std::vector<int> adPanels;  // "addPanelToView" calls while each scene set itself up
    h.clearRecords();
    enter<kitchen_main>(h);
    got.push_back(shown());
    adPanels.push_back(count(h.bridgeLines(), "addPanelToView ()V"));
    const struct {
        const char* name;
        Vec2 spot;
    } visits[] = {{"minigame_1_main", {310, 394}}, {"minigame_6_main", {290, 544}}, {"minigame_3_main", {900, 394}}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.name);
        h.clearRecords();
        h.tap(v.spot.x, v.spot.y);
        ASSERT_TRUE(h.runUntilScene(v.name, 4));
        got.push_back(shown());
        adPanels.push_back(count(h.bridgeLines(), "addPanelToView ()V"));
        h.step(0.5);
        // Clears the minigame's calls, so that the next count holds only those made on the way
        // back to the kitchen.
        h.clearRecords();
        h.back();
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 4));
        got.push_back(shown());
        adPanels.push_back(count(h.bridgeLines(), "addPanelToView ()V"));
    }
    // counts 1..7: kitchen, 1, kitchen, 6 (its own rule), kitchen, 3, kitchen
    EXPECT_EQ(got, (std::vector<Promo>{Banner, AdPanel, Icon, Icon, AdPanel, Icon, Banner}));
    // Seven scenes were set up, and minigame 6 moved the count on as well although it picks by its
    // own rule: at count 4 the usual pick would have been the banner.
    EXPECT_EQ(Management::sharedManagement()->promoCount, 7);
    // the kitchen shows the ad panel at every visit, and once more when it is its pick
    EXPECT_EQ(adPanels, (std::vector<int>{1, 1, 1, 0, 2, 0, 1}));
}
