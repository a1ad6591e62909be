/*
 * Drives the counter scene through a simulated game and checks what it shows, plays and leads to.
 * A test builds a GameHarness, with screen width, language or date fixed in its options, then
 * enters counter_main and sends it taps, drags or the Back key. Results are read from two sides:
 * the live nodes reached through the scene's shared pointer, and the harness's records of sounds,
 * log lines and bridge calls. Those records pile up, so tests clear them before the action they
 * want to judge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../album/HubStage.h"
#include "engine/renderer/RenderTexture.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"
#include "hubs/counter_board.h"
#include "hubs/counter_boy.h"
#include "hubs/counter_girl.h"
#include "hubs/counter_main.h"

using namespace hubstage;
using engine::Vec2;

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";

// Null once the scene has been left, so tests check it before reaching through it after anything
// that might have changed the scene.
counter_main* counter() { return counter_main::sharedcounter_main(); }

}  // namespace

TEST(HubsCounter, ThePastryCookOnlyOnScreensWiderThan1050) {
    // 1050 and 1051 sit on either side of the limit: at exactly 1050 the girl is still left out.
    struct Case {
        float width;
        bool girl;
    } cases[] = {{1024, false}, {1050, false}, {1051, true}, {1366, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        GameHarness h(screen(c.width));
        enter<counter_main>(h);
        ASSERT_NE(counter(), nullptr);
        EXPECT_EQ(findAll<counter_girl>(counter()).size(), c.girl ? 1u : 0u);
        EXPECT_EQ(counter()->girl != nullptr, c.girl);
        // The boy is placed from the screen's centre, so at width 1024 he stands at x 812 and at
        // 1366 at x 983.
        EXPECT_EQ(counter()->boy->getPosition(), Vec2(c.width / 2 + 300, 384));
        if (!c.girl) continue;
        counter_girl* girl = counter()->girl;
        EXPECT_EQ(girl->getPosition(), Vec2(c.width / 2 - 570, 384));
        EXPECT_FLOAT_EQ(girl->getScale(), 0.6f);
        EXPECT_EQ(label(girl, counter_girl::kInstance), "breath");
    }
}

TEST(HubsCounter, TheCakePictureWhileACakeIsMade) {
    for (bool cake : {true, false}) {
        SCOPED_TRACE(cake);
        GameHarness h(screen(1229));
        // Set before the scene is entered, so that the flag already holds its value while the
        // counter builds its pictures.
        Management::sharedManagement()->hasCake = cake;
        enter<counter_main>(h);
        auto pictures = showing(counter(), "img/counter/vorlin_counter_bg04.png");
        ASSERT_EQ(pictures.size(), cake ? 1u : 0u);
        if (cake) {
            // Measured from the centre of a 1229 wide screen: x is 614.5 - 330 = 284.5 and y is
            // 304.
            EXPECT_EQ(pictures[0]->getPosition(), Vec2(1229 / 2.0f - 330, 384 - 80));
            EXPECT_EQ(pictures[0]->getLocalZOrder(), 11);
        }
    }
}

TEST(HubsCounter, TheTillAndTheCakeDisplayStartTheirGames) {
    struct Case {
        float dx;  // hotspot from the screen's centre, at H/2 - 60
        const char* sound;
        const char* intro;
    } cases[] = {{110, "snd/sfx/cash.mp3", "game2_intro"}, {420, kClick, "game4_intro"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intro);
        GameHarness h(screen(1366));
        enter<counter_main>(h);
        // Drops whatever was recorded on entering, so that the first sound in the list is the one
        // the tap caused.
        h.clearRecords();
        h.tap(1366 / 2.0f + c.dx, 384 - 60);
        ASSERT_FALSE(h.sounds().empty());
        EXPECT_EQ(h.sounds().front(), c.sound);  // the intro may already speak after it
        EXPECT_TRUE(h.runUntilScene(c.intro, 4));
        EXPECT_EQ(counter(), nullptr);
        EXPECT_TRUE(h.logged("counter_main::~counter_main()"));
    }
}

TEST(HubsCounter, BoardsStampOneDotPerPointOfAMove) {
    GameHarness h;
    enter<counter_main>(h);
    counter_board* boards[] = {counter()->board1, counter()->board2, counter()->board3};
    // The touch below lies over board 1 only, yet all three boards are expected to stamp ten dots,
    // each in its own coordinates. A board therefore does not ask whether the finger is on it.
    for (counter_board* b : boards) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getContentSize(), engine::Size(155, 195));
        ASSERT_NE(b->surface, nullptr);
        EXPECT_EQ(b->surface->getPosition(), Vec2(77.5f, 97.5f));
    }
    counter_board* b1 = boards[0];
    EXPECT_EQ(b1->getPosition(), Vec2(512 - 356, 384 + 235));

    const Vec2 P(120, 600), L(130.7f, 600);  // a move of 10.7 points
    h.touchDown(0, P.x, P.y);
    h.frames(1);
    h.touchMove(0, L.x, L.y);
    h.frames(1);
    for (counter_board* b : boards) {
        SCOPED_TRACE(b == b1 ? "board 1" : "another board");
        // The length is cut to whole points: 10.7 gives 10 dots, at x 130.7, 129.7 and so on down
        // to 121.7. On board 1, centred at (156, 619), the first of them is at (52.2, 78.5).
        ASSERT_EQ(b->dots.size(), 10u);
        for (int j = 0; j < 10; ++j) {
            const engine::Sprite* dot = b->dots[j];
            // j points from L toward P, in the board's own coordinates
            const Vec2 want = Vec2(L.x - float(j), L.y) - b->getPosition() + Vec2(77.5f, 97.5f);
            EXPECT_NEAR(dot->getPositionX(), want.x, 1e-3) << j;
            EXPECT_NEAR(dot->getPositionY(), want.y, 1e-3) << j;
            EXPECT_FLOAT_EQ(dot->getScale(), 0.2f);
            // Equal to its own floor means a whole number of degrees, here from 0 to 359.
            EXPECT_EQ(dot->getRotation(), std::floor(dot->getRotation()));
            EXPECT_GE(dot->getRotation(), 0);
            EXPECT_LT(dot->getRotation(), 360);
            EXPECT_TRUE(shows(dot, "img/counter/fire.png"));
            EXPECT_EQ(dot->getParent(), nullptr);  // stamped, never added
        }
    }
    // The pointers are copied, so the comparison after the tiny move proves that these very
    // sprites stayed, not that equal ones replaced them.
    const std::vector<engine::Sprite*> kept(b1->dots.begin(), b1->dots.end());
    h.touchMove(0, L.x, L.y + 0.05f);  // 0.1 points or less: nothing drawn, the dots stay
    h.frames(1);
    EXPECT_EQ(std::vector<engine::Sprite*>(b1->dots.begin(), b1->dots.end()), kept);
    h.touchMove(0, L.x + 0.6f, L.y + 0.05f);  // under a point: the dots go, none drawn
    h.frames(1);
    EXPECT_TRUE(b1->dots.empty());
    h.touchUp(0, L.x, L.y);
    h.frames(1);
}

TEST(HubsCounter, TheBoyAndTheGirlGreetAndCutOnlyTheirOwnLastVoice) {
    const VoicePatterns boy{{"snd/waiter/waiter_%d_%d.mp3", "snd/counter/counter_boy_%d_%d.mp3"}, {4, 4}};
    const VoicePatterns girl{{"snd/girl/girl_%d_%d.mp3", "snd/girl/girl_counter_%d_%d.mp3"}, {5, 2}};
    for (const VoiceLanguage& c : kVoiceLanguages) {
        SCOPED_TRACE(c.lang);
        GameHarness h(screen(1366, c.lang));
        enter<counter_main>(h);
        // Voices are checked boy, girl, then boy again, because the second round for the boy shows
        // that the girl's voices in between did not disturb his.
        expectVoices(h, counter()->boy, boy, c.index);
        EXPECT_EQ(label(counter()->boy, counter_boy::kInstance), "hi");
        // the girl's voices leave the boy's alone, and the other way round
        expectVoices(h, counter()->girl, girl, c.index);
        EXPECT_EQ(label(counter()->girl, counter_girl::kInstance), "hand_up");
        expectVoices(h, counter()->boy, boy, c.index, 1);
    }
}

TEST(HubsCounter, ThePromotionPickOnlyIn2016AndKidozHiddenOnLeaving) {
    struct Case {
        const char* date;
        bool picks;
    } cases[] = {{"2016-06-15T10:00:00", true}, {"2016-12-21T10:00:00", false}, {"2026-06-15T10:00:00", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        GameHarness::Options o;
        o.date = c.date;
        GameHarness h(o);
        enter<counter_main>(h);
        // Which of the icon, the banner or the panel is picked does not matter here. Each counts
        // as one, so the sum is 1 when a pick was made and 0 when not.
        const int widgets = int(findAll<shop_icn>(counter()).size() + findAll<tarvo_banner>(counter()).size());
        const int panels = count(h.bridgeLines(), "addPanelToView ()V");
        EXPECT_EQ(widgets + panels, c.picks ? 1 : 0);  // one choice, and no second panel as in the kitchen
        h.clearRecords();
        h.back();
        EXPECT_TRUE(h.runUntilScene("index_page", 4));
        // Expected for all three dates, so leaving hides the panel even when none was added.
        EXPECT_GE(count(h.bridgeLines(), "hidePanelToView ()V"), 1);
    }
}

TEST(HubsCounter, WithTheAlbumOpenTheControlsStayQuiet) {
    GameHarness h;
    enter<counter_main>(h);
    ASSERT_NE(openAlbum(h), nullptr);
    h.clearRecords();

    // the album button: no second album, no click
    h.tap(150, 718);
    EXPECT_EQ(albums().size(), 1u);
    EXPECT_TRUE(h.sounds().empty());
    // up and out click and stay; back writes "isinfo" and stays
    h.tap(1024 - 150, 718);
    h.tap(1024 - 50, 718);
    EXPECT_EQ(count(h.sounds(), kClick), 2);
    h.tap(50, 718);
    EXPECT_TRUE(h.logged("isinfo"));
    // the till, the cake display and the boy do nothing
    h.clearRecords();
    h.tap(512 + 110, 384 - 60);
    h.tap(512 + 420, 384 - 60);
    // Stops the test here if a tap did leave the scene, since the next lines reach through the
    // pointer.
    ASSERT_NE(counter(), nullptr);  // still on stage
    tapNode(h, counter()->boy);
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(label(counter()->boy, counter_boy::kInstance), "breath");
    // A scene change takes time to show, so the name is compared only after 1.5 seconds.
    h.step(1.5);
    EXPECT_EQ(h.sceneName(), "counter_main");

    // the boards still draw beneath the album
    h.drag(140, 600, 170, 600, 0.2);
    EXPECT_FALSE(counter()->board1->dots.empty());

    h.back();  // the Back key is not guarded
    EXPECT_TRUE(h.runUntilScene("index_page", 4));
    // Leaving by Back must also clear the popup state, or the next scene would start as if an
    // album were open.
    EXPECT_FALSE(popupOpen());
}

TEST(HubsCounter, ButtonsLeaveForTheMenuTheStreetAndTheKitchen) {
    struct Case {
        Vec2 at;
        const char* to;
    } cases[] = {{{50, 718}, "index_page"}, {{974, 718}, "building_main"}, {{874, 718}, "kitchen_main"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        GameHarness h;
        enter<counter_main>(h);
        h.tap(c.at.x, c.at.y);
        // The whole list is compared, so a second click or any other recorded sound fails the
        // test. The points assume the default 1024 wide screen: 974 and 874 are 50 and 150 in from
        // its right edge.
        EXPECT_EQ(h.sounds(), std::vector<std::string>{kClick});
        EXPECT_TRUE(h.runUntilScene(c.to, 4));
    }
}
