/*
 * Plays game 3's story in a GameHarness, from the loader of game3_intro up to game3_main, and
 * compares what the harness recorded with the expected order, times, sounds and movies. Most tests
 * call startStory, step frames until a named scene appears and then inspect that scene's layer,
 * while the language test enters game3_intro3 directly. Scene lengths are differences between
 * recorded times, where the loader that follows a scene marks its end. Two further tests keep the
 * first movie from finishing, or leave it out of the content pack, and expect the story to reach
 * the sorting all the same.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game3Stage.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "frame/TempDir.h"
#include "games/game3/game3_intro.h"
#include "games/game3/game3_intro2.h"
#include "games/game3/game3_intro3.h"

using namespace game3stage;

namespace {

// The expected truck positions are worked out from this width; the picture test uses a stage 1366
// wide and its own w.
constexpr float W = 1024, H = 768;
constexpr double kOhyeah = 2.0;  // the placeholder movie's "ohyeah" segment

// From the loader of scene 1 to the sorting scene, in order.
const std::vector<std::string> kStory = {
    "LoadingScene<game3_intro>",  "game3_intro",  "LoadingScene<game3_intro2>", "game3_intro2",
    "LoadingScene<game3_intro3>", "game3_intro3", "LoadingScene<game3_main>",   "game3_main",
};

// Only asks for the change of scene; the caller then has to step frames before anything of the
// story can be recorded.
void startStory() { engine::Director::getInstance()->replaceScene(LoadingScene<game3_intro>::scene()); }

double sceneAt(const GameHarness& h, const std::string& name) { return h.timeOf("scene", name); }

// The music calls made so far, as "op path" lines.
std::vector<std::string> musicCalls(const GameHarness& h) {
    std::vector<std::string> out;
    // rfind with start position 0 can match only at the very front, so this is a prefix test. A
    // call without a path gives the bare op, such as "music-stop", with no trailing space.
    for (const auto& c : h.audio()->calls)
        if (c.op.rfind("music-", 0) == 0) out.push_back(c.op + (c.path.empty() ? "" : " " + c.path));
    return out;
}

// The placeholder pack without the first story scene's movie.
class WithoutFirstMovie {
public:
    // Mirrors the pack with symbolic links. The lwf folder cannot be linked as a whole, since that
    // would bring the left-out movie back, so it becomes a real folder whose entries are linked
    // one by one.
    WithoutFirstMovie() {
        namespace fs = std::filesystem;
        const fs::path pack = GameHarness::defaultContentDir();
        const fs::path root = dir_.path();
        for (const auto& e : fs::directory_iterator(pack))
            if (e.path().filename() != "lwf") fs::create_symlink(e.path(), root / e.path().filename());
        fs::create_directory(root / "lwf");
        for (const auto& e : fs::directory_iterator(pack / "lwf"))
            if (e.path().filename() != "game_03_op_s1") fs::create_symlink(e.path(), root / "lwf" / e.path().filename());
    }
    GameHarness::Options options() const {
        GameHarness::Options o;
        o.contentDir = dir_.path();
        return o;
    }

private:
    // The options point into this folder, so the object has to outlive the harness that reads from
    // it.
    TempDir dir_;
};

}  // namespace

// Runs the whole story once per language and once more with constant input, which must change
// neither the times nor the sounds.
TEST(Game3Story, ThreeScenesInOrderWithTheirTimesVoicesAndMusic) {
    struct Case {
        const char* lang;
        int index;   // the waiter's voices
        int farmer;  // the farmer's voice: the language itself
        bool poke;   // touches and Back keys all along
    } cases[] = {
        {"en", 0, 0, false},
        {"ko", 1, 1, false},
        {"zh", 0, 2, false},
        {"en", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << (c.poke ? ", poked" : ""));
        GameHarness h(lang(c.lang));
        // Gives the story some music to stop. Its own play call is wiped with the records below,
        // so that musicCalls later starts with the story's "music-stop".
        engine::SimpleAudioEngine::getInstance()->playBackgroundMusic("snd/bgm/city.mp3", true);
        h.frames(1);
        h.clearRecords();
        h.audio()->calls.clear();
        startStory();
        bool sawTruckStart = false, sawTruckStop = false;
        engine::LWFNode* truck = nullptr;
        // The limit of 1800 rounds keeps a stuck story from looping forever; it then fails at the
        // ASSERT after the loop.
        for (int i = 0; i < 30 * 60 && h.sceneName() != "game3_main"; ++i) {
            if (c.poke && i % 20 == 0) {
                // Input comes every 20 rounds and alternates: Back at i = 0, a drag starting at x
                // = 220 at i = 20, Back again at i = 40.
                if (i % 40 == 0) h.back();
                else h.drag(200 + float(i % 500), 300, 700, 500, 0.1);
            }
            h.frames(1);
            // The cast gives null in the other scenes, so the truck is watched during the second
            // one alone.
            if (game3_intro2* s2 = dynamic_cast<game3_intro2*>(h.layer())) {
                truck = s2->movie;
                const double since = h.time() - sceneAt(h, "game3_intro2");
                // in view after the fade: on its way at constant speed
                if (since < 3 - kFrame / 2) {
                    // The truck covers 1200 units in 3 seconds and ends at 512 - 310 = 202. It is
                    // thus expected at 1402 when the scene appears and at 802 after 1.5 seconds.
                    EXPECT_NEAR(truck->getPositionX(), W / 2 - 310 + 1200 * (1 - float(since) / 3), 0.5f);
                    EXPECT_EQ(truck->getPositionY(), 630);
                    sawTruckStart = true;
                }
                // A frame within half a frame of the 3 second mark falls into neither branch, as
                // rounding could put it on either side. After that the position must match
                // exactly.
                if (since > 3 + kFrame / 2) {
                    EXPECT_EQ(truck->getPosition(), Vec2(W / 2 - 310, 630));
                    sawTruckStop = true;
                }
            }
        }
        ASSERT_TRUE(h.runUntilScene("game3_main", 3));
        if (!c.poke) {  // a poke's frames pass unwatched
            EXPECT_TRUE(sawTruckStart);
            EXPECT_TRUE(sawTruckStop);
        }
        EXPECT_EQ(h.scenes(), kStory);

        const double t1 = sceneAt(h, "game3_intro"), t2 = sceneAt(h, "game3_intro2"),
                     t3 = sceneAt(h, "game3_intro3");
        // Half a frame of tolerance means that the change must happen on the frame nearest to the
        // due time. The first scene lasts as long as its movie's segment, the other two have fixed
        // lengths of 4 and 9.5 seconds.
        EXPECT_NEAR(sceneAt(h, "LoadingScene<game3_intro2>") - t1, kOhyeah, kFrame / 2);
        EXPECT_NEAR(h.timeOf("log", "ohyeah") - t1, kOhyeah, kFrame / 2);
        EXPECT_NEAR(sceneAt(h, "LoadingScene<game3_intro3>") - t2, 4, kFrame / 2);
        EXPECT_NEAR(sceneAt(h, "LoadingScene<game3_main>") - t3, 9.5, kFrame / 2);

        // each voice once, at its time
        const std::string i = std::to_string(c.index);
        struct Voice {
            // A regular expression: classes such as [0-3] accept whichever variant was picked,
            // while the language index is fixed.
            std::string pattern;
            double at;  // -1: when its scene is built
        } voices[] = {
            {"snd/sfx/claxon\\.mp3", -1},
            {"snd/waiter/waiter_[0-3]_" + i + "\\.mp3", t1 + 1},
            {"snd/sfx/car_stop\\.mp3", -1},
            {"snd/waiter/waiter_game3_hello_" + i + "\\.mp3", -1},
            {"snd/npc/farmer_[01]_" + std::to_string(c.farmer) + "\\.mp3", t3 + 3},
            {"snd/waiter/waiter_game3_thanks_" + i + "\\.mp3", t3 + 7},
        };
        for (const Voice& v : voices) {
            SCOPED_TRACE(v.pattern);
            // Keeps the time of the last match; n must come out as 1, so that is also the sole
            // match.
            double at = -1;
            int n = 0;
            for (const auto& r : h.records())
                if (r.kind == "sound" && countLike({r.text}, v.pattern)) at = r.t, ++n;
            EXPECT_EQ(n, 1);
            if (v.at >= 0) {
                EXPECT_NEAR(at, v.at, kFrame / 2);
            }
        }
        // nothing else sounds before the sorting scene but its own opening voice
        EXPECT_EQ(countLike(h.sounds(), "snd/.*"), 7);
        EXPECT_EQ(countLike(h.sounds(), "snd/waiter/waiter_game3_start_" + i + "\\.mp3"), 1);

        // the street's music stops, bgm_1 starts at 0.2 and plays on into the sorting
        EXPECT_EQ(musicCalls(h),
                  (std::vector<std::string>{"music-stop", "music-play snd/bgm/bgm_1.mp3", "music-volume"}));
        // musicCalls drops the value of a call, so the volume is compared here.
        for (const auto& call : h.audio()->calls)
            if (call.op == "music-volume") {
                EXPECT_FLOAT_EQ(call.value, 0.2f);
            }
        EXPECT_TRUE(h.audio()->isMusicPlaying());
        // the story sends no analytics; the sorting scene's set-up sends its 3
        std::vector<std::string> events;
        for (const std::string& l : h.bridgeLines())
            if (l.rfind("trackEvent", 0) == 0) events.push_back(l);
        EXPECT_EQ(events, std::vector<std::string>{"trackEvent (I)V 3"});
        // The destructors log their names, so a scene that something still retained would be
        // missing from the log.
        for (const char* dtor : {"game3_intro::~game3_intro()", "game3_intro2::~game3_intro2()",
                                 "game3_intro3::~game3_intro3()"})
            EXPECT_TRUE(h.logged(dtor)) << dtor;
    }
}

TEST(Game3Story, EachSceneShowsItsPictureAndMovie) {
    GameHarness::Options o;
    // A width other than 1024 shows that the movies are placed from the real centre: the first one
    // belongs at 683 - 310 = 373, not at 202.
    o.width = 1366;
    GameHarness h(o);
    const float w = 1366;
    startStory();
    ASSERT_TRUE(h.runUntilScene("game3_intro", 3));
    auto* s1 = dynamic_cast<game3_intro*>(h.layer());
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(showing(s1, "img/game_03/game03_s3_bg_01.png").size(), 1u);
    EXPECT_EQ(s1->movie->getPath(), "lwf/game_03_op_s1/game_03_op_s1.lwf");
    EXPECT_EQ(s1->movie->getPosition(), Vec2(w / 2 - 310, H / 2 + 108));
    EXPECT_FLOAT_EQ(s1->movie->getScale(), 0.7f);
    EXPECT_EQ(s1->movie->getLocalZOrder(), 1);
    EXPECT_EQ(s1->movie->lwf->currentLabel(game3_intro::kMovieInstance), "ohyeah");
    EXPECT_TRUE(findAll<engine::Menu>(s1).empty());  // no back button

    // The layer is fetched anew after each change, because the pointer to the previous scene's
    // layer must not be used once that scene is gone.
    ASSERT_TRUE(h.runUntilScene("game3_intro2", 5));
    auto* s2 = dynamic_cast<game3_intro2*>(h.layer());
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(showing(s2, "img/game_03/game03_s3_bg_02.png").size(), 1u);
    EXPECT_EQ(s2->movie->getPath(), "lwf/game_03_op_s2/game_03_op_s2.lwf");
    EXPECT_FLOAT_EQ(s2->movie->getScale(), 1.0f);
    EXPECT_EQ(s2->movie->getLocalZOrder(), 1);

    ASSERT_TRUE(h.runUntilScene("game3_intro3", 6));
    auto* s3 = dynamic_cast<game3_intro3*>(h.layer());
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(showing(s3, "img/game_03/game03_s3_bg_03.png").size(), 1u);
    EXPECT_EQ(s3->movie->getPath(), "lwf/game_03_op_s3/game_03_op_s3.lwf");
    EXPECT_EQ(s3->movie->getPosition(), Vec2(w / 2 - 90, 460));
    EXPECT_FLOAT_EQ(s3->movie->getScale(), 1.0f);
    const double t3 = sceneAt(h, "game3_intro3");
    // Stops one frame before the farmer's voice is due and then goes two frames on, to one frame
    // past it, so the "toss" must start within that gap.
    stepTo(h, t3 + 3 - kFrame);
    EXPECT_EQ(s3->movie->lwf->currentLabel("game04_bag"), "");
    h.frames(2);
    EXPECT_EQ(s3->movie->lwf->currentLabel("game04_bag"), "toss");  // with the farmer's voice
}

// Stored values outside 0 to 2 are drawn to the nearer end: 7 speaks as 2 and -3 as 0.
TEST(Game3Story, TheFarmerSpeaksTheStoredLanguageReadWithinItsRange) {
    struct Case {
        int stored;
        int index;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameHarness h;
        enter<game3_intro3>(h);
        // Written after the scene was entered, so the test passes only if the language is read
        // when the farmer speaks, 3 seconds in, and not when the scene is built.
        setStored("language", c.stored);
        h.step(3.1);
        EXPECT_EQ(countLike(h.sounds(), "snd/npc/farmer_[01]_" + std::to_string(c.index) + "\\.mp3"), 1);
    }
}

TEST(Game3Story, AFirstMovieThatNeverEndsItsSegmentTimesOut) {
    struct Case {
        const char* how;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(engine::LWF*);
    } cases[] = {
        {"paused", [](engine::LWF* lwf) { lwf->setPlaying(false); }},
        {"stopped", [](engine::LWF* lwf) { lwf->stopMovie(game3_intro::kMovieInstance); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameHarness h;
        startStory();
        // spoiled once the scene is in view, a second before the segment's end
        ASSERT_TRUE(h.runUntilScene("game3_intro", 3));
        auto* s1 = dynamic_cast<game3_intro*>(h.layer());
        ASSERT_NE(s1, nullptr);
        ASSERT_NE(s1->movie, nullptr);
        c.spoil(s1->movie->lwf);
        EXPECT_FLOAT_EQ(s1->fallbackDelay(), kOhyeah + game3_intro::kFallbackMargin);
        ASSERT_TRUE(h.runUntilScene("game3_intro2", 6));
        const double t1 = sceneAt(h, "game3_intro");
        EXPECT_NEAR(sceneAt(h, "LoadingScene<game3_intro2>") - t1, kOhyeah + game3_intro::kFallbackMargin, kFrame / 2);
        // Without this line in the log, the change of scene must have come from the time-out and
        // not from the segment's end.
        EXPECT_FALSE(h.logged("ohyeah"));
        ASSERT_TRUE(h.runUntilScene("game3_main", 20));
        EXPECT_EQ(h.scenes(), kStory);
    }
}

TEST(Game3Story, WithoutTheFirstMovieTheStoryStillReachesTheSorting) {
    // Declared before the harness and so destroyed after it, which keeps the linked files in place
    // while the harness runs.
    WithoutFirstMovie pack;
    GameHarness h(pack.options());
    h.clearRecords();
    startStory();
    ASSERT_TRUE(h.runUntilScene("game3_main", 25));
    EXPECT_EQ(h.scenes(), kStory);
    // no segment length known: the movie's stand-in length, the time-out a little after it
    const double t1 = sceneAt(h, "game3_intro");
    const double scene1 = sceneAt(h, "LoadingScene<game3_intro2>") - t1;
    EXPECT_LE(scene1, engine::LWF::kDefaultLabelSeconds + game3_intro::kFallbackMargin + kFrame / 2);
    EXPECT_TRUE(game3_main::sharedgame3_main() != nullptr);
}
