/*
 * Checks SimpleAudioEngine through a RecordingAudioBackend, which notes calls instead of sounding
 * them, and through an observer that writes a readable trace. The backend, the observer and the
 * content root belong to the whole process, so SetUp replaces them and TearDown puts them back.
 * Tests then compare two views of the same calls: rec_->calls for what reached the backend, and
 * g_trace for what the observer was told.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SoundFiles.h"
#include "engine/base/FileUtils.h"

using engine::AudioCall;
using engine::RecordingAudioBackend;
using engine::SimpleAudioEngine;

namespace {

// Kept outside the fixture because traceObserver is a free function with no object to write to.
// SetUp empties it before the observer is installed.
std::vector<std::string> g_trace;

void traceObserver(const char* kind, const std::string& detail) { g_trace.push_back(std::string(kind) + ": " + detail); }

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // the music the tests play is there; the effects are missing (silence, still recorded)
        char tmpl[] = "/tmp/pemo-audio-engine-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/snd/bgm");
        soundfiles::writeWav(dir_ + "/snd/bgm/bgm_1.mp3", 0.1);
        oldRoot_ = engine::FileUtils::getInstance()->getContentRoot();
        engine::FileUtils::getInstance()->setContentRoot(dir_);
        g_trace.clear();
        // Null installs a new recording backend with no calls in it. The engine owns it, so rec_
        // below is only a borrowed pointer, good until the next setBackend.
        SimpleAudioEngine::setBackend(nullptr);
        SimpleAudioEngine::setObserver(traceObserver);
        rec_ = dynamic_cast<RecordingAudioBackend*>(SimpleAudioEngine::backend());
        ASSERT_NE(rec_, nullptr);
    }
    void TearDown() override {
        SimpleAudioEngine::setObserver(nullptr);
        SimpleAudioEngine::setBackend(nullptr);
        engine::FileUtils::getInstance()->setContentRoot(oldRoot_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }
    // Reduces the recorded calls to their operation names, so that a whole sequence can be
    // compared in order.
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const AudioCall& c : rec_->calls) out.push_back(c.op);
        return out;
    }
    RecordingAudioBackend* rec_ = nullptr;
    std::string dir_, oldRoot_;
};

TEST_F(SimpleAudioEngineTest, MusicStateFollowsCalls) {
    // Each step: call, then whether music plays.
    const struct { const char* step; bool playing; } steps[] = {
        {"resume", false},  // nothing loaded: resume does not start anything
        {"pause", false},   {"play", true},   {"pause", false}, {"pause", false},
        {"resume", true},   {"stop", false},  {"resume", false}, {"play", true},
        {"play", true},     {"pause", false}, {"play", true},    // a new play clears the pause
    };
    // The state is checked after each step, so a failure names the call that broke it. Two pauses
    // in a row do not toggle: the one resume after them brings the music back.
    for (const auto& s : steps) {
        const std::string step = s.step;
        if (step == "play") audio()->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
        if (step == "pause") audio()->pauseBackgroundMusic();
        if (step == "resume") audio()->resumeBackgroundMusic();
        if (step == "stop") audio()->stopBackgroundMusic();
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), s.playing) << "after " << step;
    }
    // With true the backend also lets go of the music: the loaded flag and the path are both
    // cleared.
    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(rec_->musicLoaded);
    EXPECT_TRUE(rec_->musicPath.empty());
}

TEST_F(SimpleAudioEngineTest, ObserverTracesMusicAndSounds) {
    audio()->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->playEffect("snd/sfx/pop_small.mp3");
    audio()->setBackgroundMusicVolume(0.2f);
    audio()->stopEffect(1);
    audio()->stopBackgroundMusic();
    // Seven calls reach the backend but only five are traced: the volume change and the stopped
    // effect are recorded without telling the observer. The missing effect file still appears in
    // both lists.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"music: play snd/bgm/bgm_1.mp3", "music: pause", "music: resume",
                                                 "sound: snd/sfx/pop_small.mp3", "music: stop"}));
    EXPECT_EQ(ops(), (std::vector<std::string>{"music-play", "music-pause", "music-resume", "effect-play",
                                               "music-volume", "effect-stop", "music-stop"}));
    EXPECT_TRUE(rec_->calls[0].loop);
    // Index 4 is the music-volume call in the list above; such calls carry their volume in value.
    EXPECT_FLOAT_EQ(rec_->calls[4].value, 0.2f);
    EXPECT_FLOAT_EQ(rec_->musicVolume, 0.2f);
}

TEST_F(SimpleAudioEngineTest, EffectsGetIncreasingIdsAndAreRecorded) {
    unsigned a = audio()->playEffect("snd/a.mp3");
    unsigned b = audio()->playEffect("snd/b.mp3", true, 1.5f, -0.5f, 0.25f);
    unsigned c = audio()->playEffect("snd/a.mp3");
    EXPECT_EQ(a, 1u);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(rec_->effectsPlayed(), (std::vector<std::string>{"snd/a.mp3", "snd/b.mp3", "snd/a.mp3"}));

    // The second play, given every optional argument. For an effect, value holds the pitch, while
    // pan and gain have fields of their own.
    const AudioCall& call = rec_->calls[1];
    EXPECT_EQ(call.id, b);
    EXPECT_TRUE(call.loop);
    EXPECT_FLOAT_EQ(call.value, 1.5f);
    EXPECT_FLOAT_EQ(call.pan, -0.5f);
    EXPECT_FLOAT_EQ(call.gain, 0.25f);

    audio()->stopEffect(b);
    audio()->stopAllEffects();
    audio()->preloadEffect("snd/c.mp3");
    audio()->unloadEffect("snd/c.mp3");
    audio()->setEffectsVolume(0.5f);
    // Calls 0 to 2 are the plays, 3 the stop, 4 the stop of all, 5 the preload, 6 the unload and 7
    // the volume.
    EXPECT_EQ(rec_->calls[3].op, "effect-stop");
    EXPECT_EQ(rec_->calls[3].id, b);
    EXPECT_EQ(rec_->calls[5].path, "snd/c.mp3");
    EXPECT_EQ(ops().back(), "effects-volume");
    EXPECT_EQ(rec_->effectsPlayed().size(), 3u);
}

// A null path ends in the engine: the id is 0, and neither the backend nor the observer hears of
// it.
TEST_F(SimpleAudioEngineTest, NullPathsAreIgnored) {
    EXPECT_EQ(audio()->playEffect(nullptr), 0u);
    audio()->playBackgroundMusic(nullptr);
    audio()->preloadEffect(nullptr);
    EXPECT_TRUE(rec_->calls.empty());
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(SimpleAudioEngineTest, SetBackendReplacesAndNullRestoresRecording) {
    audio()->playEffect("snd/a.mp3");
    auto fresh = std::make_unique<RecordingAudioBackend>();
    // Taken before the move, which leaves fresh empty. From the next line on rec_ belongs to the
    // replaced backend and must not be used.
    RecordingAudioBackend* raw = fresh.get();
    SimpleAudioEngine::setBackend(std::move(fresh));
    EXPECT_EQ(SimpleAudioEngine::backend(), raw);
    // Ids are counted by the backend, so the new one starts at 1 again although the old one had
    // already handed out an id.
    EXPECT_EQ(audio()->playEffect("snd/b.mp3"), 1u);
    EXPECT_EQ(raw->effectsPlayed(), (std::vector<std::string>{"snd/b.mp3"}));

    SimpleAudioEngine::setBackend(nullptr);
    auto* restored = dynamic_cast<RecordingAudioBackend*>(SimpleAudioEngine::backend());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->calls.empty());
}

}  // namespace
