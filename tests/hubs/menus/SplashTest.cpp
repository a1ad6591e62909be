/*
 * Checks what the game does between its launch and the main menu: the settings and tracking calls
 * of a first and a later launch, then the timing of the two splash scenes and the fades between
 * them. Launches that share a settings file act as one install, so the first game must end before
 * the second starts. Times are measured from the frame in which a scene takes the stage and may be
 * off by half a frame at most.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../frame/TempDir.h"
#include "MenuTestSupport.h"
#include "engine/director/Transition.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/storage/UserDefault.h"

using menus::kFrame;

namespace {

// The texts of the settings writes alone, in the order they were made.
std::vector<std::string> storeRecords(const GameHarness& h) {
    std::vector<std::string> out;
    for (const auto& r : h.records())
        if (r.kind == "store") out.push_back(r.text);
    return out;
}

GameHarness::Options withFile(const std::string& file) {
    GameHarness::Options o;
    o.settingsFile = file;
    return o;
}

// Taps and Back presses at a few moments; none of them may change the timeline.
void poke(GameHarness& h) {
    h.tap(512, 384);
    h.back();
    h.tap(100, 700);
}

}  // namespace

TEST(HubsSplash, LogoRecordsTheFirstRunOncePerInstallAndTrackViewEveryLaunch) {
    // Declared before both games, so the folder with the settings file outlives them.
    TempDir dir;
    const std::string file = dir.file("settings");
    {
        GameHarness h(withFile(file));
        EXPECT_TRUE(h.logged("firstsetting"));
        auto rec = storeRecords(h);
        // Other writes may come before the missions, so the comparison starts at the first mission
        // record.
        auto first = std::find(rec.begin(), rec.end(), "set mission_1.mp3 0");
        ASSERT_NE(first, rec.end());
        std::vector<std::string> expected;
        for (int d = 1; d <= 7; ++d) expected.push_back("set mission_" + std::to_string(d) + ".mp3 0");
        expected.push_back("set firstSetting true");
        expected.push_back("flush");
        // Nine records are expected: seven missions, firstSetting and the flush. The min keeps the
        // range inside the list when fewer follow, and the comparison then fails on length.
        EXPECT_EQ(std::vector<std::string>(first, first + std::min<long>(rec.end() - first, 9)), expected);
        auto bridge = h.bridgeLines();
        EXPECT_EQ(menus::count(bridge, "trackView ()V"), 1);
        EXPECT_EQ(menus::count(bridge, "trackEvent (I)V 100"), 1);
        // the start-up call comes first
        ASSERT_FALSE(bridge.empty());
        EXPECT_EQ(bridge.front(), "trackView ()V");
        EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("firstSetting"));
    }
    // The second launch finds firstSetting stored by the first, so it skips the set-up and event
    // 100 but still sends trackView.
    GameHarness h(withFile(file));
    EXPECT_FALSE(h.logged("firstsetting"));
    auto bridge = h.bridgeLines();
    EXPECT_EQ(menus::count(bridge, "trackView ()V"), 1);
    EXPECT_EQ(menus::count(bridge, "trackEvent (I)V 100"), 0);
    // Not even a rewrite of the same value is allowed, as that would reset the missions on every
    // launch.
    for (const auto& r : storeRecords(h)) EXPECT_EQ(r.find("mission_"), std::string::npos) << r;
}

// Each splash's timeline counts from the frame it takes the stage.
TEST(HubsSplash, LogoThenTitleRunTheirTimelinesWhateverTheChildDoes) {
    std::vector<std::pair<std::string, double>> labels;
    GameHarness::Options o;
    // The launch is held back so that the observer is in place before the first movie plays a
    // label.
    o.launch = false;
    GameHarness h(o);  // the observer goes with the run
    // Declared after `labels` and the harness, so it is destroyed first and unhooks the callback
    // while the list it writes to still exists.
    struct Observer {
        explicit Observer(std::vector<std::pair<std::string, double>>& out) {
            engine::LWF::setPlayObserver([&out](const std::string& inst, const std::string& label) {
                // Stored as instance and label joined by a colon, for example "logo_pemo:index",
                // with the game time at which it played.
                out.push_back({inst + ":" + label, engine::Director::getInstance()->getGameTime()});
            });
        }
        ~Observer() { engine::LWF::setPlayObserver(nullptr); }
    } observer(labels);

    h.launch();
    h.frames(1);
    ASSERT_EQ(h.sceneName(), "logo");
    const double logoAt = h.timeOf("scene", "logo");
    auto* logoMovie = menus::findFirst<engine::LWFNode>(h.layer());
    ASSERT_NE(logoMovie, nullptr);
    EXPECT_EQ(logoMovie->getPath(), "lwf/dromblefix_logo_line/dromblefix_logo_line.lwf");
    EXPECT_EQ(logoMovie->getPosition(), engine::Vec2(1024 / 2 - 700, 768));
    EXPECT_EQ(logoMovie->getLocalZOrder(), 1);

    h.step(0.1);
    poke(h);
    h.step(3.0);
    poke(h);
    // The steps above cover 3.1 s and the handover is due at 3.5 s, so both pokes fall within the
    // logo's time.
    ASSERT_TRUE(h.runUntilScene("intro", 3));
    EXPECT_NEAR(h.timeOf("sound", "snd/logo.mp3") - logoAt, 0.2, kFrame / 2);
    EXPECT_NEAR(h.timeOf("scene", "LoadingSceneBlack<intro>") - logoAt, 3.5, kFrame / 2);

    const double titleAt = h.timeOf("scene", "intro");
    poke(h);
    h.step(1.0);
    poke(h);
    ASSERT_TRUE(h.runUntilScene("index_page", 6));
    // Stays at -1 when the label never plays, which makes the check below fail.
    double index = -1;
    for (const auto& l : labels)
        if (l.first == "logo_pemo:index") index = l.second;
    EXPECT_NEAR(index - titleAt, 0.7, kFrame / 2);
    EXPECT_NEAR(h.timeOf("sound", "snd/brand.mp3") - titleAt, 1.0, kFrame / 2);
    EXPECT_NEAR(h.timeOf("scene", "LoadingScene<index_page>") - titleAt, 5.0, kFrame / 2);
    // The complete list: the pokes neither skipped a scene nor opened another.
    EXPECT_EQ(h.scenes(), (std::vector<std::string>{"logo", "LoadingSceneBlack<intro>", "intro",
                                                    "LoadingScene<index_page>", "index_page"}));
    EXPECT_EQ(menus::count(h.sounds(), "snd/sfx/pop_small.mp3"), 0);
}

TEST(HubsSplash, TitleMovieAndTheFadeColours) {
    // Steps until a fade is the running scene, since the transition itself holds the stage while
    // it lasts. Returns null when none comes in time.
    auto fade = [](GameHarness& h, double maxSeconds) -> engine::TransitionFade* {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (auto* f = dynamic_cast<engine::TransitionFade*>(menus::running())) return f;
            h.frames(1);
        }
        return nullptr;
    };
    GameHarness h;
    engine::TransitionFade* white = fade(h, 5);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getFadeColor(), engine::Color3B(255, 255, 255));
    // During the fade the movie has to be looked up in the incoming scene, not in the transition.
    auto* movie = menus::findFirst<engine::LWFNode>(white->getInScene());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->getPath(), "lwf/vorlin_logo_pemo/vorlin_logo_pemo.lwf");
    EXPECT_EQ(movie->getPosition(), engine::Vec2(1024 / 2 - 315, 768 / 2 + 207));
    EXPECT_EQ(movie->getLocalZOrder(), 1);
    // Waits until the white fade is over. Otherwise the next search would find that same fade
    // again.
    ASSERT_TRUE(h.runUntilScene("intro", 2));
    engine::TransitionFade* black = fade(h, 6);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getFadeColor(), engine::Color3B(0, 0, 0));
}
