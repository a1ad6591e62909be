/*
 * Tests the label-playing movies end to end: a text description is written to a temporary content
 * root, loaded into a node, put on a running scene and driven frame by frame at a fixed step. When
 * a segment reaches its length, the movie dispatches an event named after the label plus "_done",
 * and the tests read the results from handler call times, captured log lines and recorded draws.
 * The fixture shares one scene, log and content folder among its helpers, and it has to undo the
 * process-wide hooks after each test. Two plain tests at the end check the description parser
 * alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/lwf/Description.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

using engine::Director;
using engine::LWF;
using engine::LWFNode;
namespace fs = std::filesystem;
namespace lwf = engine::lwf;

namespace {

constexpr float kDt = 1.0f / 60;

// Label lengths are in seconds. "wave" belongs to "other" alone, which lets a test ask for it on
// "game01_suchef" and get the fallback length.
const char* kChef =
    "lwf 1\n"
    "# the sous-chef\n"
    "size 350 450\n"
    "instance game01_suchef\n"
    "label breath 2.0\n"
    "label write 1.5\n"
    "label happy 0.5\n"
    "instance other\n"
    "label wave 0.25\n";

// Keeps the draws the renderer hands over.
class RecordingBackend : public engine::RenderBackend {
public:
    // The vector is borrowed, so it has to outlive the backend's last draw.
    explicit RecordingBackend(std::vector<engine::DrawRecord>* out) : out_(out) {}
    // Clearing here means that after frames(n) the vector holds the draws of the last frame only.
    void beginFrame(int, int, const engine::Rect&) override { out_->clear(); }
    void draw(const engine::DrawCommand& c) override { out_->push_back(engine::DrawRecord(c)); }

private:
    std::vector<engine::DrawRecord>* out_;
};

class LwfTest : public ::testing::Test {
protected:
    // The order matters: the content root is set before the file is written under it, and the log
    // sink is in place before anything loads, so no line is lost.
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/pemo-lwf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        oldRoot_ = engine::FileUtils::getInstance()->getContentRoot();
        engine::FileUtils::getInstance()->setContentRoot(dir_);
        engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
        engine::resetMissingLog();
        writeFile("lwf/chef/chef.lwf", kChef);
        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_);
        frames(1);  // the scene takes the stage
    }
    // The log sink captures this fixture, so it must be gone before the fixture is destroyed. The
    // Director is reset first, while the sink and the content root still stand.
    void TearDown() override {
        Director::reset();
        engine::Renderer::setBackend(nullptr);
        LWF::setPlayObserver(nullptr);
        engine::setLogSink(nullptr);
        engine::FileUtils::getInstance()->setContentRoot(oldRoot_);
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void writeFile(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(dir_) / rel;
        fs::create_directories(p.parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete when the
        // helper returns. Binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << text;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kDt);
    }
    // Game time; inside a frame it already counts that frame.
    static double now() { return Director::getInstance()->getGameTime(); }
    // Adding 0.5 rounds to the nearest whole frame: 1.1 seconds gives int(66.5), which is 66
    // frames.
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // A movie on stage.
    LWFNode* addMovie(const std::string& path = "lwf/chef/chef.lwf") {
        LWFNode* n = LWFNode::create(path);
        scene_->addChild(n);
        return n;
    }
    // Records the times of `event` on the movie.
    std::vector<double>* record(LWFNode* n, const std::string& event) {
        // Each list is a separate heap object, because the handler keeps its raw pointer and
        // records_ may move its own elements when it grows.
        records_.push_back(std::make_unique<std::vector<double>>());
        std::vector<double>* times = records_.back().get();
        n->lwf->addEventHandler(event, [times](lwf::Movie*, lwf::Button*) { times->push_back(now()); });
        return times;
    }
    int logCount(const std::string& needle) const {
        return int(std::count_if(log_.begin(), log_.end(),
                                 [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    }

    std::string dir_, oldRoot_;
    // Borrowed: the fixture takes no reference of its own.
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<std::vector<double>>> records_;
};

// Each case plays one label on a fresh movie and runs two seconds past the end, so a second firing
// would show up. The last three cases name a pair the file lacks and expect the default length,
// with the event still named after the requested label.
TEST_F(LwfTest, DoneFiresOnceAtTheSegmentLengthThenHolds) {
    struct Case {
        const char* instance;
        const char* label;
        double length;
    };
    const Case cases[] = {
        {"game01_suchef", "breath", 2.0},
        {"game01_suchef", "write", 1.5},
        {"other", "wave", 0.25},
        {"game01_suchef", "wave", LWF::kDefaultLabelSeconds},  // label of another instance
        {"game01_suchef", "nope", LWF::kDefaultLabelSeconds},
        {"chef_motion", "hi", LWF::kDefaultLabelSeconds},  // instance the file does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.label);
        LWFNode* n = addMovie();
        std::vector<double>* fired = record(n, std::string(c.label) + "_done");
        std::vector<std::string> names;
        // A second handler on the same event checks the arguments: during the call the movie still
        // reports the label that just ended, and there is no button.
        n->lwf->addEventHandler(std::string(c.label) + "_done", [&names](lwf::Movie* m, lwf::Button* b) {
            names.push_back(m->name + "/" + m->currentLabel);
            EXPECT_EQ(b, nullptr);
        });
        const double start = now();
        n->lwf->playLabel(c.instance, c.label);
        EXPECT_EQ(n->lwf->currentLabel(c.instance), c.label);
        seconds(c.length + 2);
        ASSERT_EQ(fired->size(), 1u);
        const double at = (*fired)[0] - start;
        // Time moves in whole frames, so the event may come up to one frame late but not early.
        // For "write" the window is 1.5 to about 1.517 seconds after the start; 1e-4 absorbs
        // rounding in the summed time.
        EXPECT_GE(at, c.length - 1e-4);
        EXPECT_LE(at, c.length + kDt + 1e-4);
        EXPECT_EQ(names, std::vector<std::string>{std::string(c.instance) + "/" + c.label});
        EXPECT_FALSE(n->lwf->isLabelPlaying(c.instance));
        EXPECT_EQ(n->lwf->currentLabel(c.instance), c.label);  // held on its last frame
        n->removeFromParent();
    }
}

TEST_F(LwfTest, InstancesOfOneMovieRunSeparately) {
    LWFNode* n = addMovie();
    std::vector<double>* breath = record(n, "breath_done");
    std::vector<double>* wave = record(n, "wave_done");
    n->lwf->playLabel("game01_suchef", "breath");
    n->lwf->playLabel("other", "wave");
    seconds(1);
    // After one second the 0.25-second wave has ended once, while the two-second breath is halfway
    // through.
    EXPECT_EQ(wave->size(), 1u);
    EXPECT_TRUE(breath->empty());
    EXPECT_TRUE(n->lwf->isLabelPlaying("game01_suchef"));
    // an end of the first instance starts the second: its time counts from the next frame
    n->lwf->addEventHandler("breath_done", [n](lwf::Movie*, lwf::Button*) { n->lwf->playLabel("other", "wave"); });
    // Brings the total to 2.1 seconds, just past the end of breath at 2.0. The wave started there
    // needs until about 2.25, which the next half second covers.
    seconds(1.1);
    ASSERT_EQ(breath->size(), 1u);
    seconds(0.5);
    ASSERT_EQ(wave->size(), 2u);
    // The lower bound proves that the frame which ended breath is not charged to wave; if it were,
    // the gap could shrink to about 0.233 seconds.
    EXPECT_GE((*wave)[1] - (*breath)[0], 0.25 - 1e-4);
    EXPECT_LE((*wave)[1] - (*breath)[0], 0.25 + kDt + 1e-4);
}

// Both handlers start a label on the same instance within one dispatch. The replayed breath is
// replaced before any time passes, so it must not produce a second "breath_done".
TEST_F(LwfTest, HandlersRunInOrderAndTheLastPlayWins) {
    LWFNode* n = addMovie();
    std::vector<std::string> trace, plays;
    // The observer reports each playLabel call, including the one that is replaced at once, so
    // breath appears twice in the expected list.
    LWF::setPlayObserver([&plays](const std::string& i, const std::string& l) { plays.push_back(i + ":" + l); });
    n->lwf->addEventHandler("breath_done", [&](lwf::Movie*, lwf::Button*) {
        trace.push_back("own");
        n->lwf->playLabel("game01_suchef", "breath");
    });
    n->lwf->addEventHandler("breath_done", [&](lwf::Movie*, lwf::Button*) {
        trace.push_back("scene");
        n->lwf->playLabel("game01_suchef", "happy");
    });
    n->lwf->addEventHandler("happy_done", [&](lwf::Movie*, lwf::Button*) { trace.push_back("happy_done"); });
    std::vector<double>* happy = record(n, "happy_done");
    n->lwf->playLabel("game01_suchef", "breath");
    seconds(2.0 + 0.5 + 0.2);
    EXPECT_EQ(trace, (std::vector<std::string>{"own", "scene", "happy_done"}));
    ASSERT_EQ(happy->size(), 1u);
    // The recorded value is absolute game time. SetUp has already run one frame, hence the 1/60,
    // followed by 2.0 seconds of breath and 0.5 of happy.
    EXPECT_NEAR((*happy)[0], 1.0 / 60 + 2.5, kDt + 1e-4);  // counted from the frame the breath ended
    EXPECT_EQ(plays, (std::vector<std::string>{"game01_suchef:breath", "game01_suchef:breath",
                                               "game01_suchef:happy"}));
    EXPECT_EQ(n->lwf->currentLabel("game01_suchef"), "happy");
}

// The tolerance stays the same for all three ends. If each replay lost a frame, the third end
// would come two frames late and fall outside it.
TEST_F(LwfTest, HandlerReplayingItsLabelLoopsWithoutDrift) {
    LWFNode* n = addMovie();
    std::vector<double>* fired = record(n, "breath_done");
    n->lwf->addEventHandler("breath_done",
                            [n](lwf::Movie* m, lwf::Button*) { n->lwf->playLabel(m->name, "breath"); });
    const double start = now();
    n->lwf->playLabel("game01_suchef", "breath");
    // Ends fall at 2, 4 and 6 seconds. Stopping at 6.5 leaves the fourth play running, as the last
    // check expects.
    seconds(6.5);
    ASSERT_EQ(fired->size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((*fired)[i] - start, 2.0 * (i + 1), kDt + 1e-4) << i;
    EXPECT_TRUE(n->lwf->isLabelPlaying("game01_suchef"));
}

// Invisibility stops the drawing, not the clock: 1.6 seconds is enough for the 1.5-second label to
// end.
TEST_F(LwfTest, HiddenMovieKeepsRunning) {
    LWFNode* n = addMovie();
    n->setVisible(false);
    std::vector<double>* fired = record(n, "write_done");
    n->lwf->playLabel("game01_suchef", "write");
    seconds(1.6);
    EXPECT_EQ(fired->size(), 1u);
}

TEST_F(LwfTest, MovieRunsOnlyOnStage) {
    // never on stage
    LWFNode* off = LWFNode::create("lwf/chef/chef.lwf");
    // With no parent, nothing else is sure to keep the node alive across frames, so the test holds
    // a reference until its release at the end.
    off->retain();
    std::vector<double>* offFired = record(off, "happy_done");
    off->lwf->playLabel("game01_suchef", "happy");
    seconds(2);
    EXPECT_TRUE(offFired->empty());
    // Two seconds went by, four times the label's length, yet the segment is still pending because
    // an off-stage movie gets no time.
    EXPECT_TRUE(off->lwf->isLabelPlaying("game01_suchef"));

    // time counts from the moment it joins the stage
    const double joined = now();
    scene_->addChild(off);
    seconds(1);
    ASSERT_EQ(offFired->size(), 1u);
    EXPECT_NEAR((*offFired)[0] - joined, 0.5, kDt + 1e-4);

    // taken off stage with cleanup in mid-segment, then put back: it goes on where it was
    off->lwf->playLabel("game01_suchef", "write");
    std::vector<double>* write = record(off, "write_done");
    seconds(1);
    off->removeFromParent();
    // Only half a second of "write" was left on removal, so two seconds would have finished it if
    // the clock had gone on off stage.
    seconds(2);
    EXPECT_TRUE(write->empty());
    const double back = now();
    scene_->addChild(off);
    seconds(1);
    ASSERT_EQ(write->size(), 1u);
    // One of the 1.5 seconds was used before the removal, so the end comes 0.5 seconds after the
    // return; a restart would need the full 1.5.
    EXPECT_NEAR((*write)[0] - back, 0.5, kDt + 1e-4);
    off->release();
}

// Compares two ways to halt: stopMovie holds one named instance, setPlaying(false) holds the whole
// movie. Breath runs 1 second, waits 3, then runs 1.1 more and passes its 2.0 only then.
TEST_F(LwfTest, StopMovieAndSetPlayingHoldTheSegment) {
    LWFNode* n = addMovie();
    std::vector<double>* wave = record(n, "wave_done");
    std::vector<double>* breath = record(n, "breath_done");
    n->lwf->playLabel("other", "wave");
    n->lwf->playLabel("game01_suchef", "breath");
    n->lwf->stopMovie("other");
    n->lwf->stopMovie("nobody");  // unknown: nothing happens
    seconds(1);
    n->lwf->setPlaying(false);
    EXPECT_FALSE(n->lwf->isPlaying());
    seconds(3);
    EXPECT_TRUE(wave->empty());
    EXPECT_TRUE(breath->empty());
    n->lwf->setPlaying(true);
    seconds(1.1);
    // Resuming the whole movie does not wake an instance that was stopped by name.
    EXPECT_TRUE(wave->empty());
    EXPECT_EQ(breath->size(), 1u);
}

TEST_F(LwfTest, MissingFileLogsOnceAndGivesAWorkingMovie) {
    LWFNode* a = addMovie("lwf/none/none.lwf");
    LWFNode* b = addMovie("lwf/none/none.lwf");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->lwf, nullptr);
    // Both nodes ask for the same absent path, but the log gets a single line; playing a label
    // later adds none.
    EXPECT_EQ(logCount("missing content: lwf/none/none.lwf"), 1);
    EXPECT_EQ(a->getContentSize(), engine::Size(100, 100));
    std::vector<double>* fired = record(a, "breath_done");
    a->lwf->playLabel("game01_suchef", "breath");
    // With no file the label is unknown and gets the default length, so the end event still
    // arrives.
    seconds(1.1);
    EXPECT_EQ(fired->size(), 1u);
    EXPECT_EQ(logCount("missing content: lwf/none/none.lwf"), 1);

    // it is seen: drawn as the placeholder card of its path
    std::vector<engine::DrawRecord> batches;
    engine::Renderer::setBackend(std::make_unique<RecordingBackend>(&batches));
    // With one of the two nodes gone, exactly one batch with one picture is expected.
    b->removeFromParent();
    frames(1);
    engine::Texture2D* card = engine::TextureCache::getInstance()->getTextureForKey("lwf/none/none.lwf");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isPlaceholder());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].pictures, std::vector<engine::Texture2D*>{card});
    // The backend writes into the local vector, so it is dropped before that vector goes out of
    // scope.
    engine::Renderer::setBackend(nullptr);
}

TEST_F(LwfTest, DestroyingTheNodeInsideAHandlerIsSafe) {
    LWFNode* gone = addMovie();
    LWFNode* stays = addMovie();
    int after = 0;
    gone->lwf->addEventHandler("happy_done", [gone](lwf::Movie*, lwf::Button*) {
        // The node may be destroyed during this call, so nothing after it may use the pointer.
        gone->removeFromParent();  // the scene held the last reference
    });
    gone->lwf->addEventHandler("happy_done", [&after](lwf::Movie*, lwf::Button*) { ++after; });
    std::vector<double>* kept = record(stays, "breath_done");
    gone->lwf->playLabel("game01_suchef", "happy");
    stays->lwf->playLabel("game01_suchef", "breath");
    seconds(3);
    // The test leaves open whether handlers queued behind the removing one still run; it only
    // demands that they run at most once.
    EXPECT_LE(after, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    // Removing one movie in the middle of a frame must not cost its neighbour any time or its own
    // end event.
    EXPECT_EQ(kept->size(), 1u);
}

// Drives a bare LWF by hand, with no node or scene to defer its destruction, so the object
// vanishes while its own exec is still on the call stack.
TEST_F(LwfTest, DeletingTheLwfInsideAHandlerStopsTheDispatch) {
    auto* movie = new LWF(lwf::Description::parse(kChef, "inline"));
    int second = 0;
    // Captured by reference, so that clearing the variable here is seen by the loop below.
    movie->addEventHandler("wave_done", [&movie](lwf::Movie*, lwf::Button*) {
        delete movie;
        movie = nullptr;
    });
    movie->addEventHandler("wave_done", [&second](lwf::Movie*, lwf::Button*) { ++second; });
    movie->playLabel("other", "wave");
    // This segment is 0.5 seconds long, so another instance is still unfinished when the wave ends
    // at 0.25 and the movie is deleted.
    movie->playLabel("game01_suchef", "happy");
    // The null test keeps exec from being called on the deleted object; the limit of 60 ends the
    // loop if the event never fires.
    for (int i = 0; i < 60 && movie; ++i) movie->exec(kDt);
    EXPECT_EQ(movie, nullptr);
    EXPECT_EQ(second, 0);
}

TEST_F(LwfTest, NodeDrawsThePictureOfTheLabelOrTheMovie) {
    std::vector<engine::DrawRecord> batches;
    engine::Renderer::setBackend(std::make_unique<RecordingBackend>(&batches));
    writeFile("lwf/pic/pic.lwf",
              "size 200 300\npicture img/movie.png\ninstance a\nlabel plain 1\nlabel shout 1 img/shout.png\n");
    writeFile("lwf/bare/bare.lwf", "instance a\nlabel plain 1\n");
    LWFNode* n = addMovie("lwf/pic/pic.lwf");
    n->setPosition(10, 500);  // the movie's top-left corner
    EXPECT_EQ(n->getContentSize(), engine::Size(200, 300));
    auto texturesDrawn = [&]() {
        // Flattens the batches, since one batch can hold several pictures.
        std::vector<engine::Texture2D*> t;
        for (const auto& b : batches)
            for (engine::Texture2D* p : b.pictures) t.push_back(p);
        return t;
    };
    frames(1);
    auto* cache = engine::TextureCache::getInstance();
    ASSERT_EQ(texturesDrawn().size(), 1u);
    EXPECT_EQ(texturesDrawn()[0], cache->getTextureForKey("img/movie.png"));
    // Refers into the batch list, which the next frame clears, so it must be read before frames
    // runs again.
    const engine::Quad& q = batches[0].quads[0];
    EXPECT_FLOAT_EQ(q.tl.x, 10);
    EXPECT_FLOAT_EQ(q.tl.y, 500);
    EXPECT_FLOAT_EQ(q.br.x, 210);
    // The y axis points up: a 300-high picture whose top is at 500 has its bottom at 200.
    EXPECT_FLOAT_EQ(q.br.y, 200);

    // A label with its own picture replaces the movie's while it is current; "plain" names none,
    // so the movie's picture comes back.
    n->lwf->playLabel("a", "shout");
    frames(1);
    ASSERT_EQ(texturesDrawn().size(), 1u);
    EXPECT_EQ(texturesDrawn()[0], cache->getTextureForKey("img/shout.png"));
    n->lwf->playLabel("a", "plain");
    frames(1);
    ASSERT_EQ(texturesDrawn().size(), 1u);
    EXPECT_EQ(texturesDrawn()[0], cache->getTextureForKey("img/movie.png"));

    n->removeFromParent();
    addMovie("lwf/bare/bare.lwf");
    frames(1);
    // A file that loads but names no picture draws nothing, unlike a missing file, which shows a
    // placeholder.
    EXPECT_TRUE(texturesDrawn().empty());
}

TEST(LwfDescriptionTest, ReadsGoodLinesAndSkipsBadOnesLoggingEachOnce) {
    std::vector<std::string> logged;
    engine::setLogSink([&logged](const std::string& l) { logged.push_back(l); });
    // Mixes valid and invalid lines. The trailing numbers count lines from 1 and match the list of
    // expected reports below. The byte order mark, the CRLF ends, the blank line and the comments
    // must not be reported.
    const std::string text =
        "\xEF\xBB\xBFlwf 1\r\n"
        "label early 1.0\n"        // 2: before any instance
        "size 640 480  # stage\r\n"
        "size 10\n"                // 4
        "size -1 5\n"              // 5
        "size a b\n"               // 6
        "picture img/a.png\n"
        "instance first\n"
        "label breath 2.5\n"
        "label breath 3\n"         // 10: repeated
        "label hi\n"               // 11
        "label hi abc\n"           // 12
        "label hi 0\n"             // 13
        "label hi 1.0e400\n"       // 14
        "label hi 1 img/hi.png extra\n"  // 15
        "frobnicate 3\n"           // 16
        "lwf x\n"                  // 17
        "lwf 1e30\n"               // 18: past an int
        "lwf -3e12\n"              // 19
        "\n"
        "   # only a comment\n"
        "label hi 0.75 img/hi.png\n"
        "instance second\n"
        "label walk .5\n"
        "instance first\n"
        "label sad 1\n";
    // The counter gives each repetition within one process a new source name; otherwise a repeated
    // run would find its lines already reported.
    static int run = 0;  // bad lines are reported once per run of the program
    const std::string source = "parse-test-" + std::to_string(++run);
    lwf::Description d = lwf::Description::parse(text, source);
    // The three later bad "lwf" lines must leave the version from the first line untouched.
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.size, engine::Size(640, 480));
    EXPECT_EQ(d.picture, "img/a.png");
    ASSERT_EQ(d.instances.size(), 2u);
    const lwf::Description::Instance* first = d.findInstance("first");
    ASSERT_NE(first, nullptr);
    // Naming "first" a second time reopens it, so "sad" joins breath and hi instead of creating a
    // third instance.
    ASSERT_EQ(first->labels.size(), 3u);
    EXPECT_EQ(first->labels[0].name, "breath");
    // The first definition wins: the repeated breath of 3 seconds is reported and dropped.
    EXPECT_FLOAT_EQ(first->labels[0].seconds, 2.5f);
    EXPECT_EQ(first->labels[0].picture, "");
    EXPECT_FLOAT_EQ(first->findLabel("hi")->seconds, 0.75f);
    EXPECT_EQ(first->findLabel("hi")->picture, "img/hi.png");
    EXPECT_NE(first->findLabel("sad"), nullptr);
    ASSERT_NE(d.findInstance("second"), nullptr);
    EXPECT_FLOAT_EQ(d.findInstance("second")->findLabel("walk")->seconds, 0.5f);
    EXPECT_EQ(d.findInstance("third"), nullptr);

    const int bad[] = {2, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    ASSERT_EQ(logged.size(), sizeof(bad) / sizeof(bad[0]));
    for (size_t i = 0; i < logged.size(); ++i)
        EXPECT_NE(logged[i].find(source + ":" + std::to_string(bad[i]) + ":"), std::string::npos) << logged[i];

    lwf::Description::parse(text, source);  // same file again: nothing new
    EXPECT_EQ(logged.size(), sizeof(bad) / sizeof(bad[0]));
    // The sink captures the local vector, so it is removed before the test returns.
    engine::setLogSink(nullptr);
}

// Empty text is valid input: the size falls back to the default constants, and there are no
// instances and no picture.
TEST(LwfDescriptionTest, EmptyTextGivesTheDefaults) {
    lwf::Description d = lwf::Description::parse("", "empty");
    EXPECT_EQ(d.size, engine::Size(lwf::Description::kDefaultWidth, lwf::Description::kDefaultHeight));
    EXPECT_TRUE(d.instances.empty());
    EXPECT_TRUE(d.picture.empty());
}

}  // namespace
