/*
 * Drives six minigames through their loading scenes in a game harness and checks what they have in
 * common: set-up records, promotion pick, timers that die on leaving, and music handed back to the
 * kitchen. The tests walk one table of scene factories and enter a game through one helper. They
 * then judge it by the harness's records, the audio call log and the layer's children. Those logs
 * accumulate, so a test clears them just before the step it measures. The promotion tests also
 * depend on a shared counter, which they reset once the harness exists and before the first entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "frame/Settings.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"
#include "harness/GameHarness.h"
#include "minigames/minigame1/minigame_1_main.h"
#include "minigames/minigame2/minigame_2_main.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_main.h"

namespace {

using Lines = std::vector<std::string>;

struct Minigame {
    const char* name;
    // A pointer to the factory, not a scene, so nothing is built until a test calls it inside its
    // own harness.
    engine::Scene* (*load)();
};

// Order matters: index n holds minigame n + 1, and the tests below pick games by index.
const Minigame kMinigames[] = {
    {"minigame_1_main", &LoadingScene<minigame_1_main>::scene}, {"minigame_2_main", &LoadingScene<minigame_2_main>::scene},
    {"minigame_3_main", &LoadingScene<minigame_3_main>::scene}, {"minigame_4_main", &LoadingScene<minigame_4_main>::scene},
    {"minigame_5_main", &LoadingScene<minigame_5_main>::scene}, {"minigame_6_main", &LoadingScene<minigame_6_main>::scene},
};

// Returns once the game itself is running, not its loading scene. A failed ASSERT here leaves only
// this helper, so the calling test carries on.
void enter(GameHarness& h, const Minigame& m) {
    engine::Director::getInstance()->replaceScene(m.load());
    ASSERT_TRUE(h.runUntilScene(m.name, 3));
}

// Analytics, music and sounds recorded while the minigame was being built.
Lines setUpRecords(const GameHarness& h, const std::string& name) {
    Lines out;
    // True only between the scene record of this game's loading scene and that of the game itself,
    // which ends the search. Records from before the loading scene or from any other scene are
    // dropped.
    bool building = false;
    for (const auto& r : h.records()) {
        if (r.kind == "scene") {
            if (r.text == name) break;
            building = r.text == "LoadingScene<" + name + ">";
            continue;
        }
        if (!building) continue;
        // rfind with position 0 is a prefix test, so trackEvent matches whatever signature and
        // argument follow it, and other bridge calls are left out.
        if ((r.kind == "bridge" && r.text.rfind("trackEvent", 0) == 0) || r.kind == "music" || r.kind == "sound")
            out.push_back(r.kind + " " + r.text);
    }
    return out;
}

template <class T>
size_t countChildren(engine::Node* layer) {
    // Looks at direct children only, not deeper nodes. The dynamic_cast also counts classes
    // derived from T.
    size_t n = 0;
    for (engine::Node* c : layer->getChildren())
        if (dynamic_cast<T*>(c)) ++n;
    return n;
}

size_t count(const Lines& lines, const std::string& line) {
    size_t n = 0;
    // The comparison adds 1 or 0, so only lines equal in full count.
    for (const auto& l : lines) n += l == line;
    return n;
}

enum class Promo { None, Icon, Banner, AdPanel };

// What the promotion pick put up when the running minigame was built.
Promo promoShown(GameHarness& h) {
    size_t icons = countChildren<shop_icn>(h.layer()), banners = countChildren<tarvo_banner>(h.layer());
    // The ad panel is looked for in the bridge log, not among the layer's children. Callers must
    // clear the records before entering, or a panel from an earlier visit is counted again.
    size_t panels = count(h.bridgeLines(), "addPanelToView ()V");
    // The pick is exclusive: two promotions at once, or one shown twice, fail here.
    EXPECT_LE(icons + banners + panels, 1u);
    if (icons) return Promo::Icon;
    if (banners) return Promo::Banner;
    return panels ? Promo::AdPanel : Promo::None;
}

}  // namespace

TEST(MinigameSkeleton, SetUpSendsItsCodeAroundTheMusicAndPlaysItsStartVoice) {
    const char* bgm = "music play snd/bgm/bgm_1.mp3";
    struct Case {
        // The list is compared whole, so order counts as well as content: minigame 3 stops the
        // music before its code goes out, minigame 4 after.
        Minigame game;
        Lines expected;  // %d: the language digit
    } cases[] = {
        {kMinigames[0], {"bridge trackEvent (I)V 5", bgm, "sound snd/suchef/suchef_minigame1_start_%d.mp3"}},
        {kMinigames[1], {"bridge trackEvent (I)V 6", bgm}},
        {kMinigames[2], {"music stop", "bridge trackEvent (I)V 7", "sound snd/suchef/suchef_minigame3_0_%d.mp3"}},
        {kMinigames[3], {"bridge trackEvent (I)V 8", "music stop", "music play snd/instru/beat.mp3"}},
        {kMinigames[4], {"bridge trackEvent (I)V 9", bgm}},
        {kMinigames[5], {bgm, "bridge trackEvent (I)V 10"}},
    };
    // Language 2 is here to show that it shares digit 0 with language 0; only language 1 gets its
    // own voices.
    for (int language : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.game.name) + " language " + std::to_string(language));
            GameHarness h;
            // Must come before entering, since the voice paths are checked as recorded during
            // set-up.
            Settings::setInt(Settings::language, language);
            h.clearRecords();
            h.audio()->calls.clear();
            enter(h, c.game);
            Lines expected;
            for (std::string e : c.expected) {
                size_t at = e.find("%d");
                // Swaps the two characters of the placeholder: in language 1,
                // suchef_minigame1_start_%d.mp3 becomes suchef_minigame1_start_1.mp3. Lines
                // without a placeholder pass unchanged.
                if (at != std::string::npos) e.replace(at, 2, language == 1 ? "1" : "0");
                expected.push_back(e);
            }
            EXPECT_EQ(setUpRecords(h, c.game.name), expected);

            Lines preloads;
            for (const auto& call : h.audio()->calls)
                if (call.op == "effect-preload") preloads.push_back(call.path);
            std::string d = language == 1 ? "1" : "0";
            Lines potVoices = {"snd/suchef/suchef_pot_0_" + d + ".mp3", "snd/suchef/suchef_pot_1_" + d + ".mp3",
                               "snd/suchef/suchef_pot_2_" + d + ".mp3", "snd/suchef/suchef_pot_3_" + d + ".mp3",
                               "snd/suchef/suchef_left_" + d + ".mp3",  "snd/suchef/suchef_right_" + d + ".mp3",
                               "snd/sfx/pop_small.mp3"};
            bool five = std::string(c.game.name) == "minigame_5_main";
            // Only minigame 5 preloads effects, in exactly this order; the others must preload
            // none.
            EXPECT_EQ(preloads, five ? potVoices : Lines{});
            if (!five) continue;
            h.audio()->calls.clear();
            h.back();
            ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
            Lines unloads;
            for (const auto& call : h.audio()->calls)
                if (call.op == "effect-unload") unloads.push_back(call.path);
            // Leaving must unload the same effects in the same order as they were preloaded.
            EXPECT_EQ(unloads, potVoices);
        }
    }
}

TEST(MinigameSkeleton, ThePromotionPickShowsOnlyInsideTheWindowOf2016) {
    // The window is narrower than the year: 30 November shows a promotion, 21 December does not,
    // and 22 December does again.
    struct Case {
        const char* date;
        bool shown;
    } cases[] = {{"2016-12-21T10:00:00", false}, {"2016-12-22T10:00:00", true}, {"2016-11-30T10:00:00", true},
                 {"2015-06-15T10:00:00", false}, {"2017-01-01T10:00:00", false}};
    for (const Case& c : cases) {
        for (const Minigame& m : kMinigames) {
            SCOPED_TRACE(std::string(m.name) + " on " + c.date);
            GameHarness::Options o;
            o.date = c.date;
            GameHarness h(o);
            Management::sharedManagement()->promoCount = 0;
            h.clearRecords();
            enter(h, m);
            EXPECT_EQ(promoShown(h) != Promo::None, c.shown);
            // Starting from 0, one shown promotion counts one, while a visit outside the window
            // leaves the counter alone.
            EXPECT_EQ(Management::sharedManagement()->promoCount, c.shown ? 1 : 0);
        }
    }
}

TEST(MinigameSkeleton, ThePickRotatesOverVisitsOneWayForMinigamesOneToFiveAndAnotherForSix) {
    GameHarness::Options o;
    o.date = "2016-06-15T10:00:00";
    const std::vector<Promo> firstFive = {Promo::Banner, Promo::AdPanel, Promo::Icon,
                                          Promo::Banner, Promo::AdPanel, Promo::Icon};
    // The banner comes only on the first visit; after that icon and ad panel alternate.
    const std::vector<Promo> sixth = {Promo::Banner, Promo::Icon, Promo::AdPanel,
                                      Promo::Icon,   Promo::AdPanel, Promo::Icon};
    {
        // One harness serves all six visits, because the pick has to move on from visit to visit.
        GameHarness h(o);
        Management::sharedManagement()->promoCount = 0;
        std::vector<Promo> got;
        for (int visit = 0; visit < 6; ++visit) {
            h.clearRecords();
            // Visits 0 to 4 go through minigames 1 to 5 and visit 5 returns to minigame 1, so the
            // rotation is seen to follow the visits and not the game.
            enter(h, kMinigames[visit % 5]);
            got.push_back(promoShown(h));
        }
        EXPECT_EQ(got, firstFive);
    }
    {
        GameHarness h(o);
        Management::sharedManagement()->promoCount = 0;
        std::vector<Promo> got;
        for (int visit = 0; visit < 6; ++visit) {
            h.clearRecords();
            enter(h, kMinigames[5]);
            got.push_back(promoShown(h));
        }
        EXPECT_EQ(got, sixth);
    }
}

TEST(MinigameSkeleton, NoTimedStepOfALeftMinigameFiresAfterItHasGone) {
    for (const Minigame& m : kMinigames) {
        SCOPED_TRACE(m.name);
        GameHarness h;
        enter(h, m);
        engine::Node* layer = h.layer();
        int fired = 0;
        // Two separate mechanisms are armed, an action and a scheduled callback, since leaving has
        // to silence both.
        layer->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                                  engine::CallFunc::create([&fired] { ++fired; })));
        layer->scheduleOnce([&fired](float) { ++fired; }, 1.5f, "late");
        h.step(0.2);
        h.back();
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        // About 1.3 seconds were left on both timers when back was pressed, so 3 more would set
        // off any that had survived.
        h.step(3);
        EXPECT_EQ(fired, 0);
    }
}

TEST(MinigameSkeleton, LeavingThreeOrFourLeavesNoMusicAndTheOthersLeaveItAlone) {
    struct Case {
        Minigame game;
        // Minigame 3 stopped the music during set-up, so the kitchen only has to play. Minigame 4
        // has its own beat running, which must stop first. An empty list means the earlier music
        // was never touched.
        Lines afterLeaving;  // music calls from the back key on: the kitchen starts music only over silence
    } cases[] = {
        {kMinigames[0], {}}, {kMinigames[1], {}}, {kMinigames[2], {"play snd/bgm/bgm_1.mp3"}},
        {kMinigames[3], {"stop", "play snd/bgm/bgm_1.mp3"}}, {kMinigames[4], {}}, {kMinigames[5], {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game.name);
        GameHarness h;
        // Music has to be playing beforehand, or the kitchen would start it after every game and
        // the cases would look alike.
        engine::SimpleAudioEngine::getInstance()->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
        enter(h, c.game);
        // Drops the calls made by the line above and by the game's set-up, leaving only those from
        // the back key on.
        h.audio()->calls.clear();
        h.back();
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        Lines calls;
        for (const auto& call : h.audio()->calls) {
            if (call.op == "music-play") calls.push_back("play " + call.path);
            else if (call.op == "music-stop") calls.push_back("stop");
        }
        EXPECT_EQ(calls, c.afterLeaving);
    }
}
