/*
 * Checks the sound of a video at three levels: the track decoder alone, a player feeding a
 * recording backend, and a player with the SDL mixer. The fixture writes one clip with sound and
 * one without, and puts a recorder in place of the audio engine's backend before each test. A
 * player opens a stream there on play, feeds it as frames pass, pauses it with the pictures and
 * closes it at the end. The last test swaps in the real mixer, so it runs in real time instead of
 * by counted frames.
 */
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/EngineFixture.h"
#include "engine/video/AudioTrack.h"
#include "tools/content/TestVideo.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;
using content::writeTestVideo;
using EventType = VideoPlayer::EventType;

namespace {

// The open stream's id, and what the real mixer's clock said at each frame.
struct SpyMixer : SdlMixerBackend {
    // Keeps its value after the stream has closed, so that the test can still ask the mixer about
    // that id; 0 means none was opened.
    unsigned opened = 0;
    unsigned openStream() override { return opened = SdlMixerBackend::openStream(); }
};

// Picks the stream calls out of everything recorded, in the order they were made, so that other
// audio calls do not disturb the comparison.
std::vector<std::string> streamOps(const RecordingAudioBackend& b) {
    std::vector<std::string> ops;
    for (const AudioCall& c : b.calls)
        if (c.op.rfind("stream", 0) == 0) ops.push_back(c.op);
    return ops;
}

}  // namespace

// Fixture for players whose sound goes to a recorder. Events are kept as enum values, since the
// tests mostly ask whether COMPLETED has come.
class VideoSoundTest : public EngineFixture {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/pemo_vsound_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // one second: 20 frames at 20 fps, with and without sound
        ASSERT_TRUE(writeTestVideo(dir_ + "/sound.mp4", 64, 48, 20, 20, true));
        ASSERT_TRUE(writeTestVideo(dir_ + "/silent.mp4", 64, 48, 20, 20));
    }
    static void TearDownTestSuite() {
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (!dir_.empty()) {
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    void SetUp() override {
        EngineFixture::SetUp();
        auto rec = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, which hands the recorder to the engine. The pointer holds good
        // until another backend is set.
        audio = rec.get();
        SimpleAudioEngine::setBackend(std::move(rec));
    }
    void TearDown() override {
        // The scene goes first, while the recorder is still in place for sound calls made as
        // players are torn down.
        EngineFixture::TearDown();
        SimpleAudioEngine::setBackend(nullptr);
    }
    VideoPlayer* makePlayer(const std::string& file) {
        VideoPlayer* v = VideoPlayer::create();
        v->setFileName(dir_ + "/" + file);
        v->setFullScreenEnabled(true);
        v->addEventListener([this](Ref*, EventType e) { events.push_back(e); });
        scene->addChild(v);
        return v;
    }
    // Searches the whole list, so it stays true once COMPLETED has arrived, whatever follows.
    bool completed() const {
        for (EventType e : events)
            if (e == EventType::COMPLETED) return true;
        return false;
    }

    static std::string dir_;
    RecordingAudioBackend* audio = nullptr;
    std::vector<EventType> events;
};

std::string VideoSoundTest::dir_;

TEST_F(VideoSoundTest, TheTrackDecodesToItsLengthAtTheAskedRate) {
    AudioTrack track;
    std::string why;
    ASSERT_TRUE(track.open(dir_ + "/sound.mp4", 22050, 1, &why)) << why;
    std::vector<int16_t> all;
    // Each call adds its samples to the end of the vector, so the loop gathers the whole track.
    while (track.decodeNext(all)) {
    }
    // One channel means one value per sample, so the size divided by the rate is the length in
    // seconds.
    EXPECT_NEAR(all.size() / 22050.0, 1.0, 0.05);
    int loudest = 0;
    for (int16_t s : all) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 8000);  // the chord, not silence
    // from half way on
    ASSERT_TRUE(track.seek(0.5));
    std::vector<int16_t> rest;
    while (track.decodeNext(rest)) {
    }
    EXPECT_NEAR(rest.size() / 22050.0, 0.5, 0.05);

    // The same object is opened again on a file with pictures only, which must fail with this
    // exact reason.
    EXPECT_FALSE(track.open(dir_ + "/silent.mp4", 44100, 2, &why));
    EXPECT_EQ(why, "no sound track");
}

TEST_F(VideoSoundTest, TheSoundReachesTheBackendForItsLengthAndStopsWithThePictures) {
    VideoPlayer* v = makePlayer("sound.mp4");
    v->play();
    for (int i = 0; i < 120 && !completed(); ++i) frame();
    ASSERT_TRUE(completed());
    // No pause or resume may appear in a run played straight through.
    EXPECT_EQ(streamOps(*audio), (std::vector<std::string>{"stream-open", "stream-close"}));
    EXPECT_NEAR(double(audio->streamFrames) / audio->streamRate(), 1.0, 0.05);
    // An id of 0 means that no stream is open.
    EXPECT_EQ(audio->streamId, 0u);
}

TEST_F(VideoSoundTest, PauseResumeStopAndLeavingTheStageActOnTheSound) {
    VideoPlayer* v = makePlayer("sound.mp4");
    v->play();
    frame(5);
    ASSERT_NE(audio->streamId, 0u);
    // queued only a little ahead of the pictures, not the whole track at once
    EXPECT_LT(double(audio->streamFrames) / audio->streamRate(), 0.5 + 5 / 60.0 + 0.1);
    v->pause();
    EXPECT_TRUE(audio->streamPaused);
    const size_t fed = audio->streamFrames;
    frame(10);
    EXPECT_EQ(audio->streamFrames, fed);  // nothing fed while paused
    v->resume();
    EXPECT_FALSE(audio->streamPaused);
    frame(2);
    // off stage: held; back on stage: heard again
    v->retain();
    v->removeFromParent();
    EXPECT_TRUE(audio->streamPaused);
    scene->addChild(v);
    EXPECT_FALSE(audio->streamPaused);
    // The scene holds the player again by now, so it can still be stopped below.
    v->release();
    v->stop();
    EXPECT_EQ(audio->streamId, 0u);
    EXPECT_EQ(streamOps(*audio), (std::vector<std::string>{"stream-open", "stream-pause", "stream-resume",
                                                           "stream-pause", "stream-resume", "stream-close"}));

    // a player that goes with its scene takes its sound along
    VideoPlayer* w = makePlayer("sound.mp4");
    w->play();
    frame(3);
    ASSERT_NE(audio->streamId, 0u);
    // Nobody retained this player, so its stream must be closed and not just paused as it was
    // above.
    scene->removeAllChildren();
    frame(2);
    EXPECT_EQ(audio->streamId, 0u);
}

TEST_F(VideoSoundTest, AFileWithoutSoundPlaysOnTheFrameClock) {
    VideoPlayer* v = makePlayer("silent.mp4");
    v->play();
    int n = 0;
    while (!completed() && n < 120) {
        frame();
        ++n;
    }
    ASSERT_TRUE(completed());
    // Between 54 and 66 frames: without a track the pictures are timed by the frames alone.
    EXPECT_NEAR(n / 60.0, 1.0, 0.1);
    EXPECT_TRUE(streamOps(*audio).empty());
}

TEST_F(VideoSoundTest, WithARealMixerThePicturesKeepToTheSoundUntilItsEnd) {
    // Replaces the recorder, so the fixture's audio pointer must not be used in this test.
    SimpleAudioEngine::setBackend(std::make_unique<SpyMixer>());
    auto* mixer = static_cast<SpyMixer*>(SimpleAudioEngine::backend());
    if (!SdlMixerBackend::ok()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    VideoPlayer* v = makePlayer("sound.mp4");
    v->play();
    ASSERT_NE(mixer->opened, 0u);
    const auto start = std::chrono::steady_clock::now();
    double heard = 0, shown = 0, worst = 0;
    while (!completed()) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_LT(wall, 5.0) << "the video never ended";
        frame();
        // Leaves before the readings are taken, so heard and shown keep their last values from
        // while the video ran; a closed stream reads as -1.
        if (completed()) break;
        heard = mixer->streamPlayed(mixer->opened);
        shown = v->getCurrentTime();
        // The first 0.05 s are left out of the comparison, while the sound is still starting.
        if (heard > 0.05) worst = std::max(worst, std::fabs(shown - heard));
        // Frames come about every 5 ms here, though each stands for 1/60 s. Pictures timed by
        // frames would be through in roughly 60 * 5 ms = 0.3 s, so the checks below pass only if
        // they wait for the sound.
        SDL_Delay(5);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(heard, 1.0, 0.1);   // the sound was heard to its end...
    EXPECT_NEAR(shown, heard, 0.1);  // ...with the last picture
    EXPECT_LT(worst, 0.1);
    EXPECT_NEAR(wall, 1.0, 0.3);  // in real time
    EXPECT_EQ(mixer->streamPlayed(mixer->opened), -1);  // closed
}
