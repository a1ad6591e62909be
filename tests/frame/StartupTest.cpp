/*
 * Launches the game through GameHarness and checks what start-up leaves behind: defaults and flags
 * in the key-value store, the first records and scene, the view, the random numbers and the date.
 * Building a harness launches the game unless its launch option is off. Tests that need a second
 * launch end the first harness in an inner scope and give the next one the same settings file in a
 * TempDir, so stored keys carry over. Order matters in the store records, where a flush has to
 * come after the writes it saves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/storage/UserDefault.h"
#include "frame/LocalDate.h"
#include "frame/Random.h"
#include "harness/GameHarness.h"

using engine::UserDefault;

namespace {

// Asks for the instance at every call, so no test keeps a store pointer from one harness to the
// next.
UserDefault* store() { return UserDefault::getInstance(); }

// The store records of the run, "set KEY VALUE" or "flush", in order.
std::vector<std::string> storeRecords(const GameHarness& h) {
    // Holds copies of the texts, so the list does not grow or change when the harness records
    // more.
    std::vector<std::string> out;
    for (const auto& r : h.records())
        if (r.kind == "store") out.push_back(r.text);
    return out;
}

GameHarness::Options on(const std::string& date, const std::string& file, const std::string& lang = "en") {
    GameHarness::Options o;
    o.date = date;
    o.settingsFile = file;
    o.lang = lang;
    return o;
}

}  // namespace

// The first run must write three defaults and then flush; the second, on the same file, must write
// none of the three.
TEST(FrameStartup, FirstLaunchWritesDefaultsOnceAndLaterLaunchesKeepThem) {
    TempDir dir;
    const std::string file = dir.file("settings");
    {
        // The inner scope ends this harness before the next one opens the same settings file.
        GameHarness h(on("2026-06-15T10:00:00", file));
        EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 1);
        EXPECT_EQ(store()->getIntegerForKey("materialIdx"), 1);
        EXPECT_TRUE(store()->getBoolForKey("isSetting"));
        auto recs = storeRecords(h);
        // Stops the test here when records are missing, since the next lines index up to recs[3].
        ASSERT_GE(recs.size(), 4u);
        EXPECT_EQ(recs[0], "set menuIdx 1");
        EXPECT_EQ(recs[1], "set materialIdx 1");
        EXPECT_EQ(recs[2], "set isSetting true");
        EXPECT_EQ(recs[3], "flush");
        // game 1 moves on
        store()->setIntegerForKey("menuIdx", 5);
        // 3, like the 5 for menuIdx, differs from the default 1, so a second launch that wrote the
        // defaults again would show.
        store()->setIntegerForKey("materialIdx", 3);
        store()->flush();
    }
    GameHarness h(on("2026-06-16T10:00:00", file));
    EXPECT_EQ(store()->getIntegerForKey("menuIdx"), 5);
    EXPECT_EQ(store()->getIntegerForKey("materialIdx"), 3);
    for (const auto& r : storeRecords(h)) {
        // rfind with position 0 matches only at the start of the text, so a result of 0 means the
        // record begins with this key. Even "set menuIdx 5", which would leave the value
        // unchanged, fails here.
        EXPECT_NE(r.rfind("set menuIdx", 0), 0u) << r;
        EXPECT_NE(r.rfind("set materialIdx", 0), 0u) << r;
        EXPECT_NE(r.rfind("set isSetting", 0), 0u) << r;
    }
}

// Only "ko" and "zh" have a language number of their own; "fr" and "ja" fall back to 0 like "en".
// The market flag, the Chinalanguage key and the log line go with "zh" alone.
TEST(FrameStartup, DeviceLanguageSetsLanguageAndMarket) {
    struct Case {
        const char* lang;
        int language;
        bool china;
    } cases[] = {{"en", 0, false}, {"ko", 1, false}, {"zh", 2, true}, {"fr", 0, false}, {"ja", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness::Options o;
        o.lang = c.lang;
        GameHarness h(o);
        EXPECT_EQ(store()->getIntegerForKey("language"), c.language);
        EXPECT_EQ(store()->getBoolForKey("ChinaMarket"), c.china);
        // Checks for the key itself: outside Chinese it must be absent, not merely zero.
        EXPECT_EQ(store()->hasKey("Chinalanguage"), c.china);
        EXPECT_EQ(h.logged("CHINESE"), c.china);
        // the language writes are flushed
        auto recs = storeRecords(h);
        // The search for the flush starts at the ChinaMarket record, because a flush before that
        // write would not save it.
        auto at = std::find(recs.begin(), recs.end(), "set ChinaMarket " + std::string(c.china ? "true" : "false"));
        ASSERT_NE(at, recs.end());
        EXPECT_NE(std::find(at, recs.end(), "flush"), recs.end());
    }
}

TEST(FrameStartup, SwitchFromChineseToEnglishKeepsChinalanguage) {
    TempDir dir;
    const std::string file = dir.file("settings");
    { GameHarness h(on("2026-06-15T10:00:00", file, "zh")); }
    GameHarness h(on("2026-06-16T10:00:00", file, "en"));
    EXPECT_EQ(store()->getIntegerForKey("language"), 0);
    EXPECT_FALSE(store()->getBoolForKey("ChinaMarket"));
    EXPECT_TRUE(store()->hasKey("Chinalanguage"));
    // Language and Chinalanguage are both 0 now, so the presence check above is what tells a kept
    // key from a lost one.
    EXPECT_EQ(store()->getIntegerForKey("Chinalanguage"), 0);
}

// The first half tries the days around the season's edges, each in a run of its own; the second
// carries the flag from one run to another through a file.
TEST(FrameStartup, ChristmasFlagIsSavedInNovemberAndDecemberAndNeverCleared) {
    struct Case {
        const char* date;
        bool set;
    } months[] = {{"2026-10-31T23:00:00", false}, {"2026-11-30T10:00:00", true},
                  {"2026-12-31T10:00:00", true}, {"2027-01-01T00:30:00", false}};
    for (const Case& c : months) {
        SCOPED_TRACE(c.date);
        GameHarness h(on(c.date, ""));
        EXPECT_EQ(store()->getBoolForKey("xmas"), c.set);
    }

    // A November launch that is not the first one; nothing else is written after the flag,
    // so only its own flush can carry it to the next run.
    TempDir dir;
    const std::string file = dir.file("settings");
    { GameHarness h(on("2026-06-15T10:00:00", file)); }
    {
        GameHarness h(on("2026-11-30T10:00:00", file));
        auto recs = storeRecords(h);
        auto at = std::find(recs.begin(), recs.end(), "set xmas true");
        ASSERT_NE(at, recs.end());
        // Makes sure a record follows before at + 1 is read; the flag as the very last record
        // would leave nothing to dereference.
        ASSERT_NE(at + 1, recs.end());
        EXPECT_EQ(*(at + 1), "flush");
    }
    // March lies outside the season, so a true value here can only come from the file.
    GameHarness h(on("2027-03-10T10:00:00", file));
    EXPECT_TRUE(store()->getBoolForKey("xmas"));
}

TEST(FrameStartup, NativeEntryThenDateLineThenLogo) {
    GameHarness::Options o;
    o.date = "2026-11-30T10:00:00";
    GameHarness h(o);
    const auto& recs = h.records();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].kind, "android");
    EXPECT_EQ(recs[0].text.rfind("main ", 0), 0u) << recs[0].text;
    EXPECT_TRUE(h.logged("------------- 2026 11 30"));
    // An ASSERT, because front() on an empty scene list would be undefined.
    ASSERT_TRUE(h.runUntilScene("logo", 1));
    EXPECT_EQ(h.scenes().front(), "logo");

    // a second call of the entry keeps the one application
    engine::Application* app = engine::Application::getInstance();
    engine::Platform::game().nativeAppInit();
    EXPECT_EQ(engine::Application::getInstance(), app);

    const int* attrs = engine::GLView::getGLContextAttrs();
    // The function returns a bare pointer without a length, so six ints are copied into a vector
    // to compare them in one go.
    EXPECT_EQ(std::vector<int>(attrs, attrs + 6), (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST(FrameStartup, ViewGetsTitleOnlyWhenUnnamedAndKeepsTheDesignHeight) {
    {
        GameHarness::Options o;
        o.width = 2732;
        o.height = 2048;
        GameHarness h(o);
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        EXPECT_EQ(view->getViewName(), "Pemo's Vorlin");
        engine::Size vis = engine::Director::getInstance()->getVisibleSize();
        EXPECT_FLOAT_EQ(vis.height, 768);
        // 768 * 2732 / 2048 is 1024.5, and the 0.5 tolerance admits a width rounded either way,
        // 1024 or 1025.
        EXPECT_NEAR(vis.width, 768 * 2732.0 / 2048, 0.5);
    }
    GameHarness::Options o;
    // Holding the launch back leaves time to name the view first; launch() must then keep that
    // name.
    o.launch = false;
    GameHarness h(o);
    engine::Director::getInstance()->getOpenGLView()->setViewName("Host view");
    h.launch();
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getViewName(), "Host view");
}

TEST(FrameStartup, FixedSeedRepeatsTheGameRandomness) {
    GameHarness::Options o;
    o.seed = 4242;
    std::vector<long> game;
    {
        GameHarness h(o);
        // These must be the first three numbers of the seed's sequence, so nothing may draw from
        // lrand48 between the seeding and this loop.
        for (int i = 0; i < 3; ++i) game.push_back(lrand48());
    }
    srand48(4242);
    for (long v : game) EXPECT_EQ(v, lrand48());

    // twisters: the n-th one after the seed is set is always the same, and differs from the others
    setFixedSeed(4242);
    // The two declarators are evaluated left to right, so a1 belongs to the first twister after
    // the seeding and a2 to the second.
    auto a1 = makeTwister()(), a2 = makeTwister()();
    setFixedSeed(4242);
    EXPECT_EQ(makeTwister()(), a1);
    EXPECT_EQ(makeTwister()(), a2);
    EXPECT_NE(a1, a2);
    setFixedSeed(4243);
    EXPECT_NE(makeTwister()(), a1);
}

// The leap-year rows cover the century rule: 2000 is divisible by 400 and has a 29 February, 2100
// is not and has none. The others try a 31 April, hour 24, a trailing Z and a date without a time.
TEST(FrameStartup, DateOptionTakesOnlyRealCalendarDates) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2016-02-29T10:00:00", true},  {"2015-02-29T10:00:00", false}, {"2016-04-31T10:00:00", false},
        {"2016-12-31T23:59:59", true},  {"2016-12-31T24:00:00", false}, {"2016-12-31T10:00:00Z", false},
        {"2016-12-31", false},          {"2100-02-29T10:00:00", false}, {"2000-02-29T10:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        time_t t = 0;
        ASSERT_EQ(LocalDate::parse(c.text, t), c.ok);
        if (!c.ok) continue;
        // The fixed time is needed only while d is built; d keeps the moment it took, so the clock
        // is released before its fields are read.
        LocalDate::setFixedTime(t);
        LocalDate d;
        LocalDate::clearFixedTime();
        int y = 0, mo = 0, day = 0;
        // %d reads "02" or "08" as decimal despite the leading zero, and the scan stops after the
        // day, so the time of day is not compared.
        sscanf(c.text, "%d-%d-%d", &y, &mo, &day);
        EXPECT_EQ(d.year(), y);
        EXPECT_EQ(d.month(), mo);
        EXPECT_EQ(d.mday(), day);
    }
}

// A set date runs with the frames stepped, not with the wall clock: 90 s of frames take far
// less than 90 s here, and the date moves by exactly 90 s (also while in the background).
TEST(FrameStartup, ASetDateRunsWithTheGameClock) {
    GameHarness h(on("2026-12-31T23:59:00", ""));
    LocalDate start;
    // 23:59:00 is second 86340 of the day, 60 s before midnight, so 90 s of steps end at 00:00:30
    // on 1 January.
    EXPECT_EQ(start.hour() * 3600 + start.min() * 60 + start.sec(), 23 * 3600 + 59 * 60);
    h.step(30);
    engine::Platform::getInstance()->toBackground();
    h.step(30);
    engine::Platform::getInstance()->toForeground();
    h.step(30);
    LocalDate later;
    EXPECT_EQ(later.time - start.time, 90);
    EXPECT_EQ(later.year(), 2027);
    EXPECT_EQ(later.month(), 1);
    EXPECT_EQ(later.mday(), 1);
    EXPECT_EQ(later.sec(), 30);

    // set anew in the middle of a run, it runs from there; a clock that stands still does not
    LocalDate::setFixedTime(start.time);
    h.step(2);
    EXPECT_EQ(LocalDate().time - start.time, 2);
    // With false as the second argument the date stays put while frames are stepped.
    LocalDate::setFixedTime(start.time, false);
    h.step(2);
    EXPECT_EQ(LocalDate().time, start.time);
}

TEST(FrameLifecycle, BackgroundStopsFramesAndSoundsForegroundResumesOnlyTheMusic) {
    GameHarness h;
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    audio->playEffect("snd/sfx/pop_small.mp3");
    h.frames(2);
    // Taken after two frames in the foreground, to be compared with the count during and after the
    // background spell.
    unsigned framesBefore = engine::Director::getInstance()->getTotalFrames();

    h.toBackground();
    h.step(1.0);
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), framesBefore);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    size_t effectsBefore = h.sounds().size();

    h.toForeground();
    h.frames(2);
    EXPECT_GT(engine::Director::getInstance()->getTotalFrames(), framesBefore);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(h.sounds().size(), effectsBefore);  // nothing replayed
    bool stoppedAll = false;
    // Looks through the whole call list, since other audio calls may surround the stop.
    for (const auto& c : h.audio()->calls) stoppedAll |= c.op == "effect-stop-all";
    EXPECT_TRUE(stoppedAll);
}
