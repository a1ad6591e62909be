/*
 * Takes the game's scenes through their loaders and checks the behaviour they have in common:
 * where the back key and back button lead, what they report and set up at init, and which music
 * calls they make. Expected results sit in tables, one row for a scene, and a loop plays each row,
 * so a changed scene usually means a changed row. The pattern is to enter a scene, clear the
 * records at the right moment, act, and compare what was recorded since. Function pointers in the
 * tables put off creating a scene until its row is played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "games/game1/game1_main.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_result.h"
#include "games/game2/game2_ending.h"
#include "games/game2/game2_intro.h"
#include "games/game2/game2_main.h"
#include "games/game3/game3_intro.h"
#include "games/game3/game3_intro2.h"
#include "games/game3/game3_intro3.h"
#include "games/game3/game3_main.h"
#include "games/game4/game4_complete.h"
#include "games/game4/game4_intro.h"
#include "games/game4/game4_main.h"
#include "harness/GameHarness.h"
#include "hubs/building_main.h"
#include "hubs/counter_main.h"
#include "hubs/index_page.h"
#include "hubs/intro.h"
#include "hubs/kitchen_main.h"
#include "hubs/logo.h"
#include "minigames/minigame1/minigame_1_main.h"
#include "minigames/minigame2/minigame_2_main.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_main.h"

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";
// Stands in the key column where a scene name would. It has to be recognised before the column is
// used as a destination.
const char* const kClickOnly = "(click)";

struct Row {
    // Must match the name the harness reports for the scene. The destructor's log line is also put
    // together from it.
    const char* name;
    // A function and not a finished scene, because the table is filled before any harness exists
    // and a row is entered twice, with a new scene each time.
    engine::Scene* (*load)();
    const char* button;  // where the back button leads, "" without one
    const char* key;     // where Back leads, "" for nothing, kClickOnly for a click only
    bool (*live)();      // the scene's shared accessor is set, or null without one
    // Checked both ways: with false, a destructor line in the log is a failure.
    bool logsDestructor;
};

// LIVE(index_page) becomes a lambda that calls index_page::sharedindex_page(). It captures
// nothing, which is what lets it convert to the plain function pointer in Row.
#define LIVE(cls) [] { return cls::shared##cls() != nullptr; }

// The button column records what a tap at the back button's place does, whether or not a button is
// there. The key column is separate because the two can differ: in game2_intro the button leads to
// counter_main while the key gives a click only.
const Row kRows[] = {
    {"logo", &LoadingScene<logo>::scene, "", "", nullptr, true},
    {"intro", &LoadingScene<intro>::scene, "", "", nullptr, true},
    {"index_page", &LoadingScene<index_page>::scene, "", "", LIVE(index_page), true},
    {"kitchen_main", &LoadingScene<kitchen_main>::scene, "index_page", "index_page", LIVE(kitchen_main), true},
    {"counter_main", &LoadingScene<counter_main>::scene, "index_page", "index_page", LIVE(counter_main), true},
    {"building_main", &LoadingScene<building_main>::scene, "index_page", "index_page", LIVE(building_main), true},
    {"game1_main", &LoadingScene<game1_main>::scene, "kitchen_main", "kitchen_main", LIVE(game1_main), true},
    {"game1_play_main", &LoadingScene<game1_play_main>::scene, "kitchen_main", "kitchen_main", LIVE(game1_play_main),
     false},
    {"game1_result", &LoadingScene<game1_result>::scene, "", kClickOnly, LIVE(game1_result), true},
    {"game2_intro", &LoadingScene<game2_intro>::scene, "counter_main", kClickOnly, LIVE(game2_intro), true},
    {"game2_main", &LoadingScene<game2_main>::scene, "counter_main", "counter_main", LIVE(game2_main), true},
    {"game2_ending", &LoadingScene<game2_ending>::scene, "counter_main", kClickOnly, LIVE(game2_ending), true},
    {"game3_intro", &LoadingScene<game3_intro>::scene, "", "", nullptr, true},
    {"game3_intro2", &LoadingScene<game3_intro2>::scene, "", "", nullptr, true},
    {"game3_intro3", &LoadingScene<game3_intro3>::scene, "", "", nullptr, true},
    {"game3_main", &LoadingScene<game3_main>::scene, "building_main", "building_main", LIVE(game3_main), false},
    // no back button: a touch anywhere, there too, starts decorating
    {"game4_intro", &LoadingScene<game4_intro>::scene, "game4_main", "", nullptr, true},
    {"game4_main", &LoadingScene<game4_main>::scene, "counter_main", "counter_main", LIVE(game4_main), true},
    {"game4_complete", &LoadingScene<game4_complete>::scene, "game4_main", "", nullptr, true},
    {"minigame_1_main", &LoadingScene<minigame_1_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_1_main),
     true},
    {"minigame_2_main", &LoadingScene<minigame_2_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_2_main),
     true},
    {"minigame_3_main", &LoadingScene<minigame_3_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_3_main),
     true},
    {"minigame_4_main", &LoadingScene<minigame_4_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_4_main),
     true},
    {"minigame_5_main", &LoadingScene<minigame_5_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_5_main),
     true},
    {"minigame_6_main", &LoadingScene<minigame_6_main>::scene, "kitchen_main", "kitchen_main", LIVE(minigame_6_main),
     true},
};

void replace(engine::Scene* s) { engine::Director::getInstance()->replaceScene(s); }

// Puts the row's scene on stage through its loader.
void enter(GameHarness& h, const Row& r) {
    replace(r.load());
    // The fatal ASSERT macros return from the function they are in, which is why these helpers
    // return void.
    ASSERT_TRUE(h.runUntilScene(r.name, 3));
    // Drops the loader's hop and any sounds of the scene's init, so later checks see just what the
    // back action caused.
    h.clearRecords();
}

// After a back action: the scene leaves for `to`, or (empty `to`) stays without a click.
void expectOutcome(GameHarness& h, const Row& r, const std::string& to, bool clickOnly) {
    if (to.empty() || clickOnly) {
        // Time for a wrong departure to show itself. The scene must still be the same one
        // afterwards, with no replacement waiting in the director.
        h.step(0.5);
        EXPECT_EQ(h.sceneName(), r.name);
        EXPECT_EQ(engine::Director::getInstance()->getNextScene(), nullptr);
        // Compares with the flag both ways: the click has to be heard when clickOnly is set and
        // must not be heard otherwise.
        EXPECT_EQ(h.soundPlayed(kClick), clickOnly);
        return;
    }
    ASSERT_TRUE(h.runUntilScene(to, 3));
    // For "kitchen_main" the list is "LoadingScene<kitchen_main>" followed by "kitchen_main", so a
    // detour through another scene would fail.
    EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<" + to + ">", to}));
    ASSERT_FALSE(h.sounds().empty());
    // Just the first sound is fixed, because the scene arrived at may play sounds of its own.
    EXPECT_EQ(h.sounds().front(), kClick);
    if (r.live) {
        // By the time the destination is on stage the scene that was left must be gone, and its
        // accessor cleared with it.
        EXPECT_FALSE(r.live());
    }
    // For the logo this gives "logo::~logo()".
    std::string dtor = std::string(r.name) + "::~" + r.name + "()";
    EXPECT_EQ(h.logged(dtor), r.logsDestructor);
}

}  // namespace

TEST(FrameSkeleton, BackKeyAndBackButtonOfEveryScene) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // A new run for each row, so state that one scene leaves behind cannot change the outcome
        // of the next.
        GameHarness h;
        enter(h, r);
        if (r.live) {
            EXPECT_TRUE(r.live());
        }

        // Splits the key column into a destination and a flag. "kitchen_main" stays a destination
        // with the flag off, "" means no move and no sound, and kClickOnly becomes an empty
        // destination with the flag on.
        bool keyClickOnly = std::string(r.key) == kClickOnly;
        h.back();
        expectOutcome(h, r, keyClickOnly ? "" : r.key, keyClickOnly);

        enter(h, r);  // afresh: the story scenes move on by themselves
        h.clearRecords();
        // The tap lands 50 units from x = 0 and 50 from y = 768. A row without a button expects no
        // click here, even where its key gives one, as with game1_result.
        h.tap(50, 768 - 50);
        expectOutcome(h, r, r.button, false);
    }
}

TEST(FrameSkeleton, ScenesWriteTheirAnalyticsAndSharedStateAtInit) {
    struct Case {
        const char* name;
        engine::Scene* (*load)();
        int analytics;  // 0: none
        // Kept apart from the gravity because a world may have none: minigame_1_main has physics
        // with a gravity of 0. Where this is false, gravityY is not read.
        bool physics;
        float gravityY;
    } cases[] = {
        {"kitchen_main", &LoadingScene<kitchen_main>::scene, 0, false, 0},
        {"game2_main", &LoadingScene<game2_main>::scene, 2, false, 0},
        {"game3_main", &LoadingScene<game3_main>::scene, 3, false, 0},
        {"game4_intro", &LoadingScene<game4_intro>::scene, 0, false, 0},
        {"game4_main", &LoadingScene<game4_main>::scene, 4, false, 0},
        {"game4_complete", &LoadingScene<game4_complete>::scene, 0, false, 0},
        {"minigame_1_main", &LoadingScene<minigame_1_main>::scene, 5, true, 0},
        {"minigame_2_main", &LoadingScene<minigame_2_main>::scene, 6, false, 0},
        {"minigame_3_main", &LoadingScene<minigame_3_main>::scene, 7, false, 0},
        {"minigame_4_main", &LoadingScene<minigame_4_main>::scene, 8, false, 0},
        {"minigame_5_main", &LoadingScene<minigame_5_main>::scene, 9, true, -200},
        {"minigame_6_main", &LoadingScene<minigame_6_main>::scene, 10, true, -600},
    };
    // The cases share one run, so each scene is entered from the one before it and the records
    // must be cleared for every case.
    GameHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearRecords();
        replace(c.load());
        ASSERT_TRUE(h.runUntilScene(c.name, 3));
        std::vector<std::string> events;
        // Other bridge calls are left out, as this test is about analytics alone. rfind with
        // position 0 can match only at the start of the line, which makes it a prefix test.
        for (const auto& line : h.bridgeLines())
            if (line.rfind("trackEvent", 0) == 0) events.push_back(line);
        std::vector<std::string> expected;
        // An analytics value of 5 expects "trackEvent (I)V 5". A value of 0 leaves the list empty,
        // so a scene that sends an event it should not is caught too.
        if (c.analytics) expected.push_back("trackEvent (I)V " + std::to_string(c.analytics));
        EXPECT_EQ(events, expected);
        engine::PhysicsWorld* world = engine::Director::getInstance()->getRunningScene()->getPhysicsWorld();
        // A world that is present without being expected fails just like one that is missing.
        ASSERT_EQ(world != nullptr, c.physics);
        if (world) {
            EXPECT_EQ(world->getGravity(), engine::Vec2(0, c.gravityY));
            EXPECT_EQ(world->getDebugDrawMask(), engine::PhysicsWorld::DEBUGDRAW_NONE);
        }
    }

    Management* m = Management::sharedManagement();
    // Filled with 7 so that the zeros found afterwards must come from the init of game3_main and
    // not from the initial state.
    for (int& f : m->pickedFood) f = 7;
    replace(LoadingScene<game3_main>::scene());
    ASSERT_TRUE(h.runUntilScene("game3_main", 3));
    for (int f : m->pickedFood) EXPECT_EQ(f, 0);

    // The order of these two scenes matters: the first sets hasCake, and only then does finding it
    // false after the second show that game2_ending cleared it.
    replace(LoadingScene<game4_complete>::scene());
    ASSERT_TRUE(h.runUntilScene("game4_complete", 3));
    EXPECT_TRUE(m->hasCake);
    replace(LoadingScene<game2_ending>::scene());
    ASSERT_TRUE(h.runUntilScene("game2_ending", 3));
    EXPECT_FALSE(m->hasCake);
}

TEST(FrameSkeleton, MusicEachSceneStartsOrLeavesAlone) {
    using Calls = std::vector<std::string>;
    const Calls none;
    // The calls a scene makes when it finds silence and starts the shared tune. The volume comes
    // after the start, and the order is part of the comparison.
    const Calls common = {"play snd/bgm/bgm_1.mp3 loop", "volume 0.20"};
    // Begins with a stop, for a scene that starts the tune anew even if music is already playing.
    const Calls restart = {"stop", "play snd/bgm/bgm_1.mp3 loop", "volume 0.20"};
    struct Case {
        const char* name;
        engine::Scene* (*load)();
        // A scene with common here and none in the next field starts music only when there is
        // none. Equal lists in both fields mean that it does not depend on what is playing.
        Calls fromSilence;  // music calls of the scene's init when nothing plays
        Calls overMusic;    // the same while other music plays
    } cases[] = {
        {"index_page", &LoadingScene<index_page>::scene, common, none},
        {"kitchen_main", &LoadingScene<kitchen_main>::scene, common, none},
        {"counter_main", &LoadingScene<counter_main>::scene, common, none},
        {"intro", &LoadingScene<intro>::scene, none, none},
        {"game1_main", &LoadingScene<game1_main>::scene, common, none},
        {"game1_play_main", &LoadingScene<game1_play_main>::scene, common, none},
        {"game1_result", &LoadingScene<game1_result>::scene, common, none},
        {"game2_intro", &LoadingScene<game2_intro>::scene, common, none},
        {"game2_main", &LoadingScene<game2_main>::scene, common, none},
        {"game2_ending", &LoadingScene<game2_ending>::scene, common, none},
        {"game3_intro", &LoadingScene<game3_intro>::scene, restart, restart},
        {"game3_intro2", &LoadingScene<game3_intro2>::scene, none, none},
        {"game3_intro3", &LoadingScene<game3_intro3>::scene, none, none},
        {"game3_main", &LoadingScene<game3_main>::scene, common, none},
        {"game4_intro", &LoadingScene<game4_intro>::scene, none, none},
        {"game4_main", &LoadingScene<game4_main>::scene, common, none},
        {"game4_complete", &LoadingScene<game4_complete>::scene, none, none},
        {"minigame_1_main", &LoadingScene<minigame_1_main>::scene, {"play snd/bgm/bgm_1.mp3 loop", "volume 0.40"}, none},
        {"minigame_2_main", &LoadingScene<minigame_2_main>::scene, common, none},
        {"minigame_3_main", &LoadingScene<minigame_3_main>::scene, {"stop"}, {"stop"}},
        {"minigame_4_main", &LoadingScene<minigame_4_main>::scene, {"stop", "play snd/instru/beat.mp3 loop", "volume 0.70"},
         {"stop", "play snd/instru/beat.mp3 loop", "volume 0.70"}},
        {"minigame_5_main", &LoadingScene<minigame_5_main>::scene, common, none},
        {"minigame_6_main", &LoadingScene<minigame_6_main>::scene, common, none},
    };
    // Turns the recorded audio calls into short text lines and skips those that are not about
    // music, such as sound effects.
    auto musicCalls = [](GameHarness& h) {
        Calls out;
        for (const auto& c : h.audio()->calls) {
            char volume[32];
            // Two decimals make the comparison one of text, so a float near 0.2 reads "0.20" and
            // rounding noise does not matter.
            std::snprintf(volume, sizeof volume, "volume %.2f", c.value);
            if (c.op == "music-play") out.push_back("play " + c.path + (c.loop ? " loop" : ""));
            else if (c.op == "music-stop") out.push_back("stop");
            else if (c.op == "music-volume") out.push_back(volume);
        }
        return out;
    };
    for (const Case& c : cases) {
        for (bool playing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (playing ? " over other music" : " from silence"));
            GameHarness h;  // on the logo, which plays no music
            auto* audio = engine::SimpleAudioEngine::getInstance();
            if (playing) audio->playBackgroundMusic("snd/instru/beat.mp3", true);  // music of another scene
            // The call that started the other music a moment ago is in this list too and must not
            // be counted as the scene's own.
            h.audio()->calls.clear();
            h.clearRecords();
            replace(c.load());
            ASSERT_TRUE(h.runUntilScene(c.name, 3));
            EXPECT_EQ(musicCalls(h), playing ? c.overMusic : c.fromSilence);
            if (std::string(c.name) == "game3_intro") {
                // the truck's honk comes first, then the music starts anew
                std::vector<std::string> kinds;
                // musicCalls() leaves effects out and so cannot show the honk. The harness records
                // hold sounds and music in one sequence, which gives their order.
                for (const auto& r : h.records())
                    if ((r.kind == "sound" && r.text == "snd/sfx/claxon.mp3") || r.kind == "music")
                        kinds.push_back(r.kind + " " + r.text);
                ASSERT_FALSE(kinds.empty());
                EXPECT_EQ(kinds.front(), "sound snd/sfx/claxon.mp3");
            }
        }
    }

    // minigame 4 takes its beat away when it leaves, so the kitchen starts its own music
    GameHarness h;
    replace(LoadingScene<minigame_4_main>::scene());
    ASSERT_TRUE(h.runUntilScene("minigame_4_main", 3));
    // Cleared after the minigame's own start of the beat, so the list begins with what leaving
    // causes.
    h.audio()->calls.clear();
    h.back();
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
    // In the table above kitchen_main makes no calls while music plays. The start of its tune here
    // therefore depends on the stop before it; without that stop the beat would go on in the
    // kitchen.
    EXPECT_EQ(musicCalls(h), (Calls{"stop", "play snd/bgm/bgm_1.mp3 loop", "volume 0.20"}));
}
