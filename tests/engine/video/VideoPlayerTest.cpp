/*
 * Encodes short test clips and runs them through the decoder alone and through a player placed in
 * a scene, checking pictures, events, taps and layout. The clips are written once for the suite
 * into a temporary folder whose path is static, and some tests add files of their own to it. A
 * player from makePlayer reports to a listener that keeps event names in one list and their frame
 * numbers in another. Time passes through frame(), sixty calls to a second of video, so expected
 * times are given as frame counts. Events are queued by the player's calls and delivered by a
 * later frame.
 */
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/core/EngineFixture.h"
#include "engine/node/Layer.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/ui/Menu.h"
#include "engine/video/VideoDecoder.h"
#include "tools/content/TestVideo.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;
using content::testVideoGreyLevel;
using content::writeTestVideo;
using EventType = VideoPlayer::EventType;

namespace {

// Words rather than enum values, so that a failed comparison of event lists prints something
// readable.
const char* name(EventType e) {
    switch (e) {
        case EventType::PLAYING: return "PLAYING";
        case EventType::PAUSED: return "PAUSED";
        case EventType::STOPPED: return "STOPPED";
        case EventType::COMPLETED: return "COMPLETED";
    }
    // Reached for a value outside the four cases; it keeps the function returning a string
    // whatever comes in.
    return "?";
}

// Grey of the picture's top-left corner (away from the sliding bar).
int cornerGrey(const Texture2D* t) { return t ? t->image().rgba[(2 * t->getPixelsWide() + 2) * 4 + 1] : -1; }

// Keeps the corners of the textured quads drawn in a frame, and what came last.
struct QuadRecorder : RenderBackend {
    // Both lists belong to the test, because the renderer takes ownership of the recorder. They
    // must be set before the first draw, which uses them without a null check.
    std::vector<Rect>* textured = nullptr;
    std::vector<std::string>* order = nullptr;
    void draw(const DrawCommand& c) override {
        const DrawRecord b(c);
        // One entry per draw command, not per quad, so several quads sent in one command count
        // once here.
        order->push_back(b.texture ? "texture" : "colour");
        if (!b.texture) return;
        // Built from the bottom-left and top-right corners alone, which is enough for quads that
        // are not rotated.
        for (const Quad& q : b.quads) textured->push_back(Rect(q.bl.x, q.bl.y, q.tr.x - q.bl.x, q.tr.y - q.bl.y));
    }
};

}  // namespace

// Fixture with the shared clips and a log of player events. The suite's setup makes the folder
// once, while the event lists start empty for each test because gtest builds a new fixture object
// every time.
class VideoPlayerTest : public EngineFixture {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pemo_video_XXXXXX";
        // On failure the assertion returns from the setup here and dir_ stays empty, which the
        // teardown checks for.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // 16 frames at 16 fps: one second
        ASSERT_TRUE(writeTestVideo(dir_ + "/clip.mp4", 64, 48, 16, 16));
        // Four frames at 16 fps, a quarter of a second, and twice as wide as high, for the aspect
        // ratio cases.
        ASSERT_TRUE(writeTestVideo(dir_ + "/wide.mp4", 64, 32, 4, 16));
    }
    static void TearDownTestSuite() {
        std::string cmd = "rm -rf '" + dir_ + "'";
        // With an empty dir_ there is no folder to remove, so the command is not run.
        if (!dir_.empty()) {
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    void TearDown() override {
        // The recorder points at lists local to a test body, and those are gone by now. Taking the
        // backend away first means that nothing drawn during the fixture's own teardown can write
        // to them.
        Renderer::setBackend(nullptr);
        EngineFixture::TearDown();
    }

    // Adds a player centred on the visible area and as large as it, with the recording listener
    // attached. The scene holds the player; a test that takes it out of the scene and goes on
    // using it must retain it first.
    VideoPlayer* makePlayer(const std::string& file) {
        VideoPlayer* v = VideoPlayer::create();
        Size s = Director::getInstance()->getVisibleSize();
        v->setPosition(Vec2(s.width / 2, s.height / 2));
        v->setAnchorPoint(Vec2(0.5f, 0.5f));
        v->setContentSize(s);
        v->setFileName(file);
        v->addEventListener([this](Ref* sender, EventType e) {
            EXPECT_NE(sender, nullptr);
            // The name and the frame number are pushed together, so the same index in both lists
            // means the same event.
            events.push_back(name(e));
            eventFrames.push_back(Director::getInstance()->getTotalFrames());
        });
        scene->addChild(v);
        return v;
    }
    // Press and release are each followed by a frame so that the queue is handled in between. A
    // tap therefore also moves a playing video on by two frames.
    void tap(float x, float y) {
        InputQueue::getInstance()->touchBegan(0, Vec2(x, y));
        frame();
        InputQueue::getInstance()->touchEnded(0, Vec2(x, y));
        frame();
    }

    static std::string dir_;
    std::vector<std::string> events;
    // Runs parallel to events as long as a test has not cleared that list; the tests that clear it
    // do not look at frame numbers.
    std::vector<unsigned> eventFrames;
};

std::string VideoPlayerTest::dir_;

TEST_F(VideoPlayerTest, TheEncodedTestVideoDecodesFrameByFrame) {
    VideoDecoder dec;
    std::string why;
    ASSERT_TRUE(dec.open(dir_ + "/clip.mp4", &why)) << why;
    EXPECT_EQ(dec.width(), 64);
    EXPECT_EQ(dec.height(), 48);
    EXPECT_NEAR(dec.frameDuration(), 1.0 / 16, 1e-6);
    std::vector<uint8_t> rgba(64 * 48 * 4);
    int n = 0;
    double pts = 0;
    while (dec.decodeNext(pts)) {
        // Frame n is due at n / 16 seconds, so frame 8 at 0.5.
        EXPECT_NEAR(pts, n / 16.0, 1e-3);
        ASSERT_TRUE(dec.convert(rgba.data()));
        // The pixel two in and two down, at byte (2 * 64 + 2) * 4 = 520, clear of the moving bar.
        // The margin of 10 allows for lossy coding.
        EXPECT_NEAR(rgba[(2 * 64 + 2) * 4], testVideoGreyLevel(n, 16), 10) << "frame " << n;
        EXPECT_EQ(rgba[(2 * 64 + 2) * 4 + 3], 255);
        ++n;
    }
    EXPECT_EQ(n, 16);
    // the bar: orange in the middle third at the left end in frame 0, the right end at the last
    ASSERT_TRUE(dec.seek(0));
    ASSERT_TRUE(dec.decodeNext(pts));
    ASSERT_TRUE(dec.convert(rgba.data()));
    // Row 24 is halfway down the 48 rows, and column 3 lies inside the bar while it is at the left
    // end. Much red with little blue tells orange from grey, where the channels would be equal.
    const uint8_t* bar = &rgba[(24 * 64 + 3) * 4];
    EXPECT_GT(bar[0], 200);
    EXPECT_LT(bar[2], 60);

    // An odd width and a frame count of zero are both refused by the writer.
    EXPECT_FALSE(writeTestVideo(dir_ + "/odd.mp4", 63, 48, 4, 16));
    EXPECT_FALSE(writeTestVideo(dir_ + "/none.mp4", 64, 48, 0, 16));
    ASSERT_TRUE(writeTestVideo(dir_ + "/clip.mpg", 64, 48, 5, 25));
    // Opened without closing the first file, so open() must also replace what the decoder held.
    ASSERT_TRUE(dec.open(dir_ + "/clip.mpg", &why)) << why;
    n = 0;
    while (dec.decodeNext(pts)) ++n;
    EXPECT_EQ(n, 5);
}

TEST_F(VideoPlayerTest, APictureLargerThan4096ASideIsRefusedAtOpen) {
    // 4112 is 4096 + 16, so the two files stand on either side of the limit, and a side of exactly
    // 4096 is still accepted.
    ASSERT_TRUE(writeTestVideo(dir_ + "/past_4096.mp4", 4112, 16, 2, 16));
    ASSERT_TRUE(writeTestVideo(dir_ + "/at_4096.mp4", 4096, 16, 2, 16));
    VideoDecoder dec;
    std::string why;
    EXPECT_FALSE(dec.open(dir_ + "/past_4096.mp4", &why));
    EXPECT_EQ(why, "4112 x 16 is larger than 4096 a side");
    EXPECT_FALSE(dec.isOpen());
    // The same decoder is used after its refusal, which shows that a failed open does not spoil
    // the next one.
    EXPECT_TRUE(dec.open(dir_ + "/at_4096.mp4", &why)) << why;
}

TEST_F(VideoPlayerTest, APictureThatGrowsMidStreamIsScaledToTheOpenedSize) {
    // two MPEG-1 streams joined end to end: 160 x 120, then 1280 x 960
    ASSERT_TRUE(writeTestVideo(dir_ + "/small.mpg", 160, 120, 4, 25));
    ASSERT_TRUE(writeTestVideo(dir_ + "/large.mpg", 1280, 960, 4, 25));
    {
        // The name ends in .mp4 although the bytes are MPEG-1, so opening must go by the content.
        // The inner block closes the file, and so flushes it, before the decoder reads it.
        std::ofstream out(dir_ + "/pemo_final.mp4", std::ios::binary);
        for (const char* part : {"/small.mpg", "/large.mpg"}) {
            std::ifstream in(dir_ + part, std::ios::binary);
            out << in.rdbuf();
        }
    }
    VideoDecoder dec;
    std::string why;
    ASSERT_TRUE(dec.open(dir_ + "/pemo_final.mp4", &why)) << why;
    ASSERT_EQ(dec.width(), 160);
    ASSERT_EQ(dec.height(), 120);
    // 160 * 120 * 4 = 76,800 bytes, while an unscaled 1280 x 960 frame would need 4,915,200.
    std::vector<uint8_t> rgba(160 * 120 * 4);  // the sanitizer build catches a write past it
    int n = 0;
    double pts = 0;
    while (dec.decodeNext(pts)) {
        ASSERT_TRUE(dec.convert(rgba.data())) << "frame " << n;
        EXPECT_EQ(dec.width(), 160);
        ++n;
    }
    // The small stream has four frames, so six or more means that at least two came from the large
    // one.
    EXPECT_GT(n, 5);  // frames of the large stream too (one may be lost at the join)
    // The buffer still holds the last picture converted, which is frame 3 of 4.
    EXPECT_NEAR(rgba[(2 * 160 + 2) * 4], testVideoGreyLevel(3, 4), 12);  // the large stream's last frame
}

TEST_F(VideoPlayerTest, PlaysToCompletedAfterAboutItsDurationShowingEachFrameInTurn) {
    // relative names are looked up in the content folder
    const std::string oldRoot = FileUtils::getInstance()->getContentRoot();
    FileUtils::getInstance()->setContentRoot(dir_);
    VideoPlayer* v = makePlayer("clip.mp4");
    v->setFullScreenEnabled(true);
    const size_t before = scene->getChildrenCount();
    v->play();
    // The root is put back straight after play(), so the name must have been resolved by then and
    // not at a later frame.
    FileUtils::getInstance()->setContentRoot(oldRoot);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_TRUE(events.empty());  // events come with the frames
    const unsigned start = Director::getInstance()->getTotalFrames();
    ASSERT_NE(v->getFrameTexture(), nullptr);
    // No frame has run yet: play() itself has to decode and show the first picture.
    EXPECT_NEAR(cornerGrey(v->getFrameTexture()), testVideoGreyLevel(0, 16), 10);
    EXPECT_EQ(scene->getChildrenCount(), before + 1);  // its screen, on top of the scene

    // 30 frames of 1/60 s make 0.5 s, where frame 8 of a 16 fps clip is due.
    frame(30);  // half a second
    EXPECT_NEAR(cornerGrey(v->getFrameTexture()), testVideoGreyLevel(8, 16), 12);
    // Stops at the second event, or after 60 more frames so that a video that never completes
    // fails instead of hanging.
    for (int i = 0; i < 60 && events.size() < 2; ++i) frame();
    ASSERT_EQ(events, (std::vector<std::string>{"PLAYING", "COMPLETED"}));
    EXPECT_EQ(eventFrames[0], start + 1);
    const float took = (eventFrames[1] - start) / 60.0f;
    // At sixty frames a second the two bounds let COMPLETED come 59 to 66 frames after play().
    EXPECT_GE(took, 0.98f);
    EXPECT_LE(took, 1.1f);
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->getFrameTexture(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), before);
    frame(30);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(VideoPlayerTest, PauseResumeAndStopSendTheirEventsAndAPauseHoldsThePicture) {
    VideoPlayer* v = makePlayer(dir_ + "/clip.mp4");
    // Calls on a player that was never started must leave no event behind; the list checked
    // further down begins with PLAYING.
    v->pause();  // nothing to pause yet
    v->resume();
    v->stop();
    v->play();
    frame(10);
    v->pause();
    frame();
    const double at = v->getCurrentTime();
    const int grey = cornerGrey(v->getFrameTexture());
    frame(90);  // longer than the whole video
    // Compared exactly, since a paused clock must not move at all.
    EXPECT_EQ(v->getCurrentTime(), at);
    EXPECT_EQ(cornerGrey(v->getFrameTexture()), grey);
    v->play();  // as resume
    frame(6);
    EXPECT_GT(v->getCurrentTime(), at);
    v->stop();
    // Long enough for the clip to have ended, so a COMPLETED sent after STOPPED would show up in
    // the list.
    frame(90);
    EXPECT_EQ(events, (std::vector<std::string>{"PLAYING", "PAUSED", "PLAYING", "STOPPED"}));
    EXPECT_EQ(v->getFrameTexture(), nullptr);

    events.clear();
    v->play();  // from the start again
    frame();
    EXPECT_LT(v->getCurrentTime(), 0.05);
    EXPECT_NEAR(cornerGrey(v->getFrameTexture()), testVideoGreyLevel(0, 16), 10);
    EXPECT_EQ(events, std::vector<std::string>{"PLAYING"});
}

TEST_F(VideoPlayerTest, SeekChoosesThePictureBeforeAndDuringPlay) {
    VideoPlayer* v = makePlayer(dir_ + "/clip.mp4");
    // Asked for before anything is open, so the player has to remember the position and apply it
    // in play().
    v->seekTo(0.5f);
    v->play();
    EXPECT_NEAR(v->getCurrentTime(), 0.5, 1e-6);
    EXPECT_NEAR(cornerGrey(v->getFrameTexture()), testVideoGreyLevel(8, 16), 12);
    v->seekTo(0.25f);
    // Read without a frame in between: a seek during play changes the picture at once. 0.25 s at
    // 16 fps is frame 4.
    EXPECT_NEAR(cornerGrey(v->getFrameTexture()), testVideoGreyLevel(4, 16), 12);
    // a quarter of a second in, three quarters to go
    for (int i = 0; i < 80 && events.size() < 2; ++i) frame();
    ASSERT_EQ(events, (std::vector<std::string>{"PLAYING", "COMPLETED"}));
    // 0.75 s left at 60 frames a second is 45 frames, counted from the PLAYING event.
    EXPECT_NEAR(eventFrames[1] - eventFrames[0], 45, 3);
}

TEST_F(VideoPlayerTest, ATapOnThePlayingVideoPausesItAndDoesNotReachTheButtonsBelow) {
    int hits = 0;
    auto* item = MenuItemImage::create("btn.png", "btn.png", [&](Ref*) { ++hits; });
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2(512, 384));
    scene->addChild(menu, 12);  // drawn over the player's node, but the video lies over the scene
    VideoPlayer* v = makePlayer(dir_ + "/clip.mp4");
    v->setFullScreenEnabled(true);
    v->play();
    frame(5);
    // The middle of the 1024 x 768 area, where both the button and the full-screen video lie.
    tap(512, 384);
    EXPECT_EQ(hits, 0);
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"PLAYING", "PAUSED"}));
    tap(512, 384);  // a paused video lets taps through
    EXPECT_EQ(hits, 1);

    // a disabled or hidden player is not tapped
    v->resume();
    v->setEnabled(false);
    tap(512, 384);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(hits, 2);
    // Enabled again before hiding, so that the next tap tests invisibility alone. The whole test
    // runs 13 frames, too few for the clip to end and make isPlaying() false for another reason.
    v->setEnabled(true);
    v->setVisible(false);
    tap(512, 384);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(hits, 3);
}

TEST_F(VideoPlayerTest, ThePictureFillsTheScreenOrTheNodeKeepingItsAspectOnTopOfTheScene) {
    // The wanted rectangles follow from the scale that fits. The 64 x 32 clip on the full screen
    // becomes 1024 x 512, leaving (768 - 512) / 2 = 128 below it. In the 800 x 600 node it becomes
    // 800 x 400 and starts at 84 + 100 = 184. Without keeping the aspect it takes the whole area.
    struct Case {
        const char* file;
        bool fullScreen, keepAspect;
        Rect want;
    };
    // the visible area is 1024 x 768; the node covers (112, 84) to (912, 684) when not full screen
    const Case cases[] = {
        {"clip.mp4", true, true, {0, 0, 1024, 768}},
        {"wide.mp4", true, true, {0, 128, 1024, 512}},
        {"wide.mp4", true, false, {0, 0, 1024, 768}},
        {"wide.mp4", false, true, {112, 184, 800, 400}},
        {"clip.mp4", false, false, {112, 84, 800, 600}},
    };
    std::vector<Rect> textured;
    std::vector<std::string> order;
    auto rec = std::make_unique<QuadRecorder>();
    // Set before the move below, after which rec is empty.
    rec->textured = &textured;
    rec->order = &order;
    Renderer::setBackend(std::move(rec));
    Director::getInstance()->setRenderingEnabled(true);
    for (const Case& c : cases) {
        Node* holder = Node::create();
        holder->setPosition(Vec2(12, 34));
        scene->addChild(holder);
        VideoPlayer* v = VideoPlayer::create();
        v->setFileName(dir_ + "/" + c.file);
        v->setContentSize(Size(800, 600));
        // Together with the holder's (12, 34) this gives (112, 84), so the picture must follow the
        // node's place in the world and not its local position.
        v->setPosition(Vec2(100, 50));
        holder->addChild(v);
        scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 1024, 768), 100);
        v->setFullScreenEnabled(c.fullScreen);
        v->setKeepAspectRatioEnabled(c.keepAspect);
        v->play();
        // Cleared just before the one frame to be checked, so both lists describe that frame
        // alone.
        textured.clear();
        order.clear();
        frame();
        const Rect r = v->getPictureRect();
        EXPECT_NEAR(r.origin.x, c.want.origin.x, 0.01f) << c.file;
        EXPECT_NEAR(r.origin.y, c.want.origin.y, 0.01f) << c.file;
        EXPECT_NEAR(r.size.width, c.want.size.width, 0.01f) << c.file;
        EXPECT_NEAR(r.size.height, c.want.size.height, 0.01f) << c.file;
        ASSERT_EQ(textured.size(), 1u) << c.file;
        EXPECT_NEAR(textured[0].origin.x, c.want.origin.x, 0.01f) << c.file;
        EXPECT_NEAR(textured[0].origin.y, c.want.origin.y, 0.01f) << c.file;
        EXPECT_NEAR(textured[0].size.width, c.want.size.width, 0.01f) << c.file;
        EXPECT_NEAR(textured[0].size.height, c.want.size.height, 0.01f) << c.file;
        // black backing, then the picture, after the green layer in front of the player's node
        EXPECT_EQ(order, (std::vector<std::string>{"colour", "texture"})) << c.file;
        v->stop();
        // The next case needs an empty scene, or this one's nodes would be drawn along with it.
        scene->removeAllChildren();
    }
}

TEST_F(VideoPlayerTest, AMissingOrBrokenFileCompletesOnTheNextFrameAndIsLogged) {
    {
        std::ofstream junk(dir_ + "/junk.mp4", std::ios::binary);
        junk << "this is not a video at all, just some bytes that no demuxer takes";
    }
    struct Case {
        std::string file, logged;
    };
    const Case cases[] = {
        {dir_ + "/nowhere.mp4", "missing content: " + dir_ + "/nowhere.mp4"},
        {dir_ + "/junk.mp4", "VideoPlayer: cannot play " + dir_ + "/junk.mp4"},
    };
    for (const Case& c : cases) {
        // Missing files are logged once per name, so that memory is cleared for the count below to
        // start from nothing.
        resetMissingLog();
        std::vector<std::string> lines;
        setLogSink([&](const std::string& l) { lines.push_back(l); });
        events.clear();
        VideoPlayer* v = makePlayer(c.file);
        v->play();
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(v->isPlaying());
        frame();
        EXPECT_EQ(events, std::vector<std::string>{"COMPLETED"}) << c.file;
        frame(10);
        EXPECT_EQ(events.size(), 1u);
        v->play();  // again: completes again, the missing file is not logged twice
        frame();
        EXPECT_EQ(events, (std::vector<std::string>{"COMPLETED", "COMPLETED"}));
        // The sink refers to lines, which ends with this pass of the loop, so it is taken away
        // first.
        setLogSink(nullptr);
        size_t found = 0;
        // rfind from position 0 matches at the very start or not at all, which makes it a test for
        // a prefix.
        for (const auto& l : lines) found += l.rfind(c.logged, 0) == 0;
        EXPECT_GE(found, 1u) << c.file;
        // The missing-file line must come exactly once over both plays, while the line for an
        // unplayable file may be repeated.
        if (c.logged.rfind("missing", 0) == 0) {
            EXPECT_EQ(found, 1u);
        }
        // Leaves the scene so that it cannot add events to the next case's list.
        v->removeFromParent();
    }
}

TEST_F(VideoPlayerTest, APlayerThatLeftTheStageSendsNothing) {
    VideoPlayer* v = makePlayer(dir_ + "/clip.mp4");
    // Keeps the player alive once the scene lets go of it; the release further down matches this.
    v->retain();
    v->play();  // PLAYING is queued for the next frame...
    const size_t withScreen = scene->getChildrenCount();
    v->removeFromParentAndCleanup(false);  // ...and dropped as the player leaves
    EXPECT_EQ(scene->getChildrenCount(), withScreen - 2);  // the player and its screen
    frame(120);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(v->isPlaying());  // away, the video does not advance
    EXPECT_EQ(v->getCurrentTime(), 0);
    scene->addChild(v);
    frame(5);
    EXPECT_TRUE(events.empty());  // what was queued before it left stays dropped
    // With the five frames above this allows 75 in all, enough for the full second that is still
    // to play.
    for (int i = 0; i < 70 && events.empty(); ++i) frame();
    EXPECT_EQ(events, std::vector<std::string>{"COMPLETED"});
    v->removeFromParent();
    v->release();
    events.clear();

    // a listener that takes the player off the stage stops what was still queued
    VideoPlayer* w = makePlayer(dir_ + "/clip.mp4");
    // Takes the place of the listener from makePlayer; were both called, PLAYING would be in the
    // list twice.
    w->addEventListener([&](Ref*, EventType e) {
        events.push_back(name(e));
        w->removeFromParent();
    });
    w->play();
    // Queues PAUSED behind PLAYING before any frame has run, so the listener removes the player
    // between the two.
    w->pause();
    frame(5);
    EXPECT_EQ(events, std::vector<std::string>{"PLAYING"});
}
