/*
 * Runs the SDL_mixer backend directly, with no engine in front of it, on WAV files generated into
 * a temporary directory. The suite's set-up chooses SDL's dummy driver and writes the files once;
 * each test then makes its own backend and gathers log lines in logs_. Sounds play in real time,
 * so a test either checks state straight after a call, while the four-second file still runs, or
 * polls with waitFor until a short one has ended.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SoundFiles.h"
#include "engine/base/log.h"

using engine::SdlMixerBackend;
using soundfiles::writeWav;

namespace {

// Checks pred every 10 ms until it holds or ms milliseconds have passed. The steady clock keeps
// the deadline unaffected by changes to the system time.
template <typename Pred>
bool waitFor(Pred pred, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return pred();
}

class SdlMixerBackendTest : public ::testing::Test {
protected:
    // Runs once, before the first backend exists, because SDL reads the driver variable when its
    // audio is initialised.
    static void SetUpTestSuite() {
        // No sound card is needed (or used) by the tests.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pemo-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeWav(dir_ + "/long.wav", 4.0);
        writeWav(dir_ + "/short.wav", 0.03);
        std::ofstream(dir_ + "/noise.wav") << "RIFF, but not a sound the mixer can load";
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        engine::resetMissingLog();
        engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
        backend_ = std::make_unique<SdlMixerBackend>();
        ASSERT_TRUE(SdlMixerBackend::ok()) << "the dummy audio driver did not open";
    }
    void TearDown() override {
        // The sink's lambda holds this fixture, so it is removed before the fixture dies, but only
        // after the backend, whose closing lines can still be collected.
        backend_.reset();
        engine::setLogSink(nullptr);
        engine::resetMissingLog();
    }
    // The backend is handed what the gate admitted: the name and its file.
    unsigned play(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0, float gain = 1) {
        return backend_->playEffect(name, dir_ + "/" + name, loop, pitch, pan, gain);
    }
    void playMusic(const std::string& name, bool loop) { backend_->playMusic(name, dir_ + "/" + name, loop); }

    static std::string dir_;
    std::unique_ptr<SdlMixerBackend> backend_;
    std::vector<std::string> logs_;
};

std::string SdlMixerBackendTest::dir_;

TEST_F(SdlMixerBackendTest, EffectsGetDistinctIdsAndChannelsGrow) {
    const int startChannels = backend_->channelCount();
    std::vector<unsigned> ids;
    // Four sounds more than there are channels: starting from 8, for example, 12 are played. All
    // are long enough to be still running when they are checked below.
    for (int i = 0; i < startChannels + 4; ++i) ids.push_back(play("long.wav"));
    std::set<unsigned> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(distinct.count(0u), 0u);
    EXPECT_GT(backend_->channelCount(), startChannels);
    for (unsigned id : ids) EXPECT_TRUE(backend_->isEffectPlaying(id)) << id;

    // Stopping one from the middle shows that an id reaches its own channel and leaves both
    // neighbours playing.
    backend_->stopEffect(ids[1]);
    EXPECT_FALSE(backend_->isEffectPlaying(ids[1]));
    EXPECT_TRUE(backend_->isEffectPlaying(ids[0]));
    EXPECT_TRUE(backend_->isEffectPlaying(ids[2]));

    backend_->stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(backend_->isEffectPlaying(id));
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SdlMixerBackendTest, StaleIdDoesNotStopTheSoundOnItsOldChannel) {
    const unsigned shortId = play("short.wav");
    ASSERT_TRUE(waitFor([&] { return !backend_->isEffectPlaying(shortId); }, 3000));
    // The finished sound's channel is the first free one, so the next sound takes it.
    const unsigned longId = play("long.wav", true, 1.0f, 0.5f, 0.5f);
    EXPECT_GT(longId, shortId);
    // If ids were bare channel numbers, this old one would now silence the looping sound that took
    // over the channel.
    backend_->stopEffect(shortId);
    EXPECT_TRUE(backend_->isEffectPlaying(longId));
    backend_->stopEffect(longId);
    EXPECT_FALSE(backend_->isEffectPlaying(longId));
}

TEST_F(SdlMixerBackendTest, SilenceAndFilesTheMixerCannotLoadPlayNothingAndAreLoggedOnce) {
    // An empty file name stands for silence, which still gets its own nonzero id, so callers can
    // stop it like any other sound.
    const unsigned a = backend_->playEffect("snd/none.mp3", "", false, 1.0f, 0, 1);
    const unsigned b = backend_->playEffect("snd/none.mp3", "", false, 1.0f, 0, 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(backend_->isEffectPlaying(a));
    backend_->stopEffect(a);
    backend_->preloadEffect("snd/none.mp3", "");
    backend_->unloadEffect("snd/none.mp3");
    backend_->playMusic("snd/bgm/none.mp3", "", true);
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->resumeMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    EXPECT_TRUE(logs_.empty());  // the gate logs what it refuses

    playMusic("long.wav", true);
    ASSERT_TRUE(backend_->isMusicPlaying());
    // Two rounds make four failed loads but only two lines: one for the effect and one for the
    // music.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(backend_->isEffectPlaying(play("noise.wav")));
        playMusic("noise.wav", true);  // the music before stops
        EXPECT_FALSE(backend_->isMusicPlaying());
    }
    ASSERT_EQ(logs_.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the line open.
    EXPECT_EQ(logs_[0].rfind("audio: cannot load noise.wav", 0), 0u) << logs_[0];
    EXPECT_EQ(logs_[1].rfind("audio: cannot load music noise.wav", 0), 0u) << logs_[1];
}

TEST_F(SdlMixerBackendTest, MusicPauseResumeStop) {
    playMusic("long.wav", true);
    EXPECT_TRUE(backend_->isMusicPlaying());
    backend_->pauseMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->resumeMusic();
    EXPECT_TRUE(backend_->isMusicPlaying());
    backend_->setMusicVolume(0.2f);
    backend_->stopMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->resumeMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());

    // Non-looping music ends on its own.
    playMusic("short.wav", false);
    EXPECT_TRUE(waitFor([&] { return !backend_->isMusicPlaying(); }, 3000));
}

TEST_F(SdlMixerBackendTest, UnloadStopsItsSoundsAndReloadsLater) {
    const unsigned id = play("long.wav", true);
    // Looped, because 0.03 s would otherwise run out and look as if the unload had stopped it.
    const unsigned other = play("short.wav", true);
    ASSERT_TRUE(backend_->isEffectPlaying(id));
    backend_->unloadEffect("long.wav");
    EXPECT_FALSE(backend_->isEffectPlaying(id));
    EXPECT_TRUE(backend_->isEffectPlaying(other));
    const unsigned again = play("long.wav", false, 2.0f, -1.0f, 1);
    EXPECT_TRUE(backend_->isEffectPlaying(again));
    // The ignored pitch is noted once.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("pitch"), std::string::npos);
}

}  // namespace
