/*
 * Plays generated WAV files through the real mixer backend on SDL's dummy driver, so playback runs
 * in real time without a sound card. The suite writes the files once into a temporary directory,
 * some with headers that are deliberately out of range. Each test then gets a new backend, a
 * resolver that maps bare names into that directory, and a log sink that fills logs_. The tests
 * follow the ids returned by playEffect and compare the collected log lines, which must not repeat
 * for the same file.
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
#include "engine/base/log.h"

using engine::SdlMixerBackend;

namespace {

// WAV fields are little-endian, so the low byte goes first whatever the host's order: 0x1234 is
// written as 34 12.
void put16(std::ostream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

// The low half goes first, which together with put16 gives four little-endian bytes.
void put32(std::ostream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// 16-bit PCM WAV with a quiet 440 Hz tone (header fields as given, for damaged ones).
void writeWav(const std::string& path, double seconds, uint32_t rate = 22050, uint16_t channels = 1) {
    // Counts 16-bit values, not frames, so the channel count changes only the header. The fraction
    // is cut off: 0.03 s at 22050 Hz gives 661.
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);         // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * 2 * channels);  // byte rate
    put16(out, uint16_t(2 * channels));  // block align
    put16(out, 16);        // bits per sample
    out.write("data", 4);
    put32(out, samples * 2);
    // The sine goes through int16_t first, because converting a negative floating-point value
    // straight to an unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i)
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// Polls every 10 ms against a steady clock, which changes to the system time don't move. The last
// call after the deadline still catches a condition that came true during the final sleep.
template <typename Pred>
bool waitFor(Pred pred, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

class SdlMixerBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No sound card is needed (or used) by the tests.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pemo-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeWav(dir_ + "/long.wav", 4.0);
        writeWav(dir_ + "/short.wav", 0.03);
        writeWav(dir_ + "/rate1.wav", 100, 1);
        // Zero seconds keeps the file to its header; at this rate even a short sound would be
        // gigabytes or close to it.
        writeWav(dir_ + "/rate_huge.wav", 0, 4000000000u);
        writeWav(dir_ + "/channels0.wav", 0.1, 22050, 0);
        writeWav(dir_ + "/channels200.wav", 0.01, 22050, 200);
        // 15 minutes of silence (sparse): too long to convert whole as an effect
        const uint32_t bytes15 = 22050 * 2 * 900;
        // Starts as a bare 44-byte header, whose two sizes are then patched to claim 900 s, or
        // 39,690,000 bytes of data.
        writeWav(dir_ + "/long15min.wav", 0);
        {
            // Opening with in as well as out keeps the existing header; out alone would truncate
            // the file.
            std::ofstream patch(dir_ + "/long15min.wav", std::ios::binary | std::ios::in | std::ios::out);
            // Offset 4 holds the RIFF size and offset 40 the data chunk's size.
            patch.seekp(4);
            put32(patch, 36 + bytes15);
            patch.seekp(40);
            put32(patch, bytes15);
        }
        // Growing the file fills it with zero bytes, which are silence in 16-bit PCM.
        std::filesystem::resize_file(dir_ + "/long15min.wav", 44 + uint64_t(bytes15));
        // The length is given explicitly because the literal contains zero bytes, at which a C
        // string would end.
        std::ofstream(dir_ + "/riff_only.wav", std::ios::binary).write("RIFF\x04\0\0\0WAVE", 12);
    }
    static void TearDownTestSuite() {
        // With an error code, a failed removal does not throw out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        SdlMixerBackend::resolver = [](const std::string& p) { return dir_ + "/" + p; };
        // Forgets which missing files were already reported; otherwise an earlier test could
        // swallow a line that this one expects.
        engine::resetMissingLog();
        engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
        backend_ = std::make_unique<SdlMixerBackend>();
        ASSERT_TRUE(SdlMixerBackend::ok()) << "the dummy audio driver did not open";
    }
    void TearDown() override {
        // The backend goes first, while the resolver and sink it may use are still set. The sink
        // captures this fixture, so it must be cleared before the fixture is destroyed.
        backend_.reset();
        SdlMixerBackend::resolver = nullptr;
        engine::setLogSink(nullptr);
        engine::resetMissingLog();
    }

    // Static because the suite's set-up runs before any fixture object exists.
    static std::string dir_;
    std::unique_ptr<SdlMixerBackend> backend_;
    std::vector<std::string> logs_;
};

std::string SdlMixerBackendTest::dir_;

TEST_F(SdlMixerBackendTest, EffectsGetDistinctIdsAndChannelsGrow) {
    const int startChannels = backend_->channelCount();
    std::vector<unsigned> ids;
    // Four more sounds than there are channels; each lasts 4 seconds, so none has ended to free a
    // channel and the backend has to add some.
    for (int i = 0; i < startChannels + 4; ++i) ids.push_back(backend_->playEffect("long.wav", false, 1.0f, 0, 1));
    std::set<unsigned> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(distinct.count(0u), 0u);
    EXPECT_GT(backend_->channelCount(), startChannels);
    for (unsigned id : ids) EXPECT_TRUE(backend_->isEffectPlaying(id)) << id;

    backend_->stopEffect(ids[1]);
    EXPECT_FALSE(backend_->isEffectPlaying(ids[1]));
    EXPECT_TRUE(backend_->isEffectPlaying(ids[0]));
    EXPECT_TRUE(backend_->isEffectPlaying(ids[2]));

    backend_->stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(backend_->isEffectPlaying(id));
    EXPECT_TRUE(logs_.empty());
}

// An id names one playback, not a channel. After the short sound ends, its id must have no power
// over the sound that took its place.
TEST_F(SdlMixerBackendTest, StaleIdDoesNotStopTheSoundOnItsOldChannel) {
    const unsigned shortId = backend_->playEffect("short.wav", false, 1.0f, 0, 1);
    ASSERT_TRUE(waitFor([&] { return !backend_->isEffectPlaying(shortId); }, 3000));
    // The finished sound's channel is the first free one, so the next sound takes it.
    const unsigned longId = backend_->playEffect("long.wav", true, 1.0f, 0.5f, 0.5f);
    EXPECT_GT(longId, shortId);
    backend_->stopEffect(shortId);
    EXPECT_TRUE(backend_->isEffectPlaying(longId));
    backend_->stopEffect(longId);
    EXPECT_FALSE(backend_->isEffectPlaying(longId));
}

// A missing effect still gets an id of its own, never 0, but that id is not playing. Stopping,
// preloading and unloading it add no log line, so each path is reported once.
TEST_F(SdlMixerBackendTest, MissingFilesPlayNothingAndAreLoggedOnce) {
    const unsigned a = backend_->playEffect("snd/none.mp3", false, 1.0f, 0, 1);
    const unsigned b = backend_->playEffect("snd/none.mp3", false, 1.0f, 0, 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(backend_->isEffectPlaying(a));
    backend_->stopEffect(a);
    backend_->preloadEffect("snd/none.mp3");
    backend_->unloadEffect("snd/none.mp3");

    backend_->playMusic("snd/bgm/none.mp3", true);
    EXPECT_FALSE(backend_->isMusicPlaying());
    // Resuming after a failed play must not start anything.
    backend_->resumeMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    EXPECT_EQ(logs_, (std::vector<std::string>{"missing content: snd/none.mp3", "missing content: snd/bgm/none.mp3"}));
}

TEST_F(SdlMixerBackendTest, SoundsOfAnOutOfRangeFormatAreRefusedOnceAndPlayAsSilence) {
    const std::pair<const char*, const char*> cases[] = {
        {"rate1.wav", "sample rate 1 Hz"},     {"rate_huge.wav", "sample rate 4000000000 Hz"},
        {"channels0.wav", "0 channels"},       {"channels200.wav", "200 channels"},
        {"long15min.wav", "length 900 s"},     {"riff_only.wav", "no format"},
    };
    // Each file is played twice but may log one refusal. The log is emptied per case, so the
    // single line belongs to that file.
    for (const auto& c : cases) {
        logs_.clear();
        const unsigned id = backend_->playEffect(c.first, false, 1.0f, 0, 1);
        backend_->playEffect(c.first, false, 1.0f, 0, 1);
        EXPECT_FALSE(backend_->isEffectPlaying(id)) << c.first;
        ASSERT_EQ(logs_.size(), 1u) << c.first;
        EXPECT_EQ(logs_[0], std::string("audio: sound ") + c.first + " refused: " + c.second);
    }
    logs_.clear();
    backend_->playMusic("rate1.wav", true);
    backend_->playMusic("rate1.wav", true);
    EXPECT_FALSE(backend_->isMusicPlaying());
    // Music has its own wording, and here too the second attempt adds no line.
    EXPECT_EQ(logs_, std::vector<std::string>{"audio: music rate1.wav refused: sample rate 1 Hz"});
    // music streams: a long one is fine
    backend_->playMusic("long15min.wav", false);
    EXPECT_TRUE(backend_->isMusicPlaying());
    backend_->stopMusic();
}

TEST_F(SdlMixerBackendTest, MusicPauseResumeStop) {
    backend_->playMusic("long.wav", true);
    EXPECT_TRUE(backend_->isMusicPlaying());
    backend_->pauseMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->resumeMusic();
    EXPECT_TRUE(backend_->isMusicPlaying());
    backend_->setMusicVolume(0.2f);
    backend_->stopMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());
    // A stop discards the paused state as well, so a resume afterwards has nothing to bring back.
    backend_->resumeMusic();
    EXPECT_FALSE(backend_->isMusicPlaying());

    // Non-looping music ends on its own.
    backend_->playMusic("short.wav", false);
    EXPECT_TRUE(waitFor([&] { return !backend_->isMusicPlaying(); }, 3000));
}

TEST_F(SdlMixerBackendTest, UnloadStopsItsSoundsAndReloadsLater) {
    const unsigned id = backend_->playEffect("long.wav", true, 1.0f, 0, 1);
    // Looped, since the 30 ms sound would otherwise end on its own and hide whether unloading the
    // other file had stopped it.
    const unsigned other = backend_->playEffect("short.wav", true, 1.0f, 0, 1);
    ASSERT_TRUE(backend_->isEffectPlaying(id));
    backend_->unloadEffect("long.wav");
    EXPECT_FALSE(backend_->isEffectPlaying(id));
    EXPECT_TRUE(backend_->isEffectPlaying(other));
    // Playing an unloaded file loads it again. This is the one call here with a pitch other than
    // 1, so it accounts for the single log line.
    const unsigned again = backend_->playEffect("long.wav", false, 2.0f, -1.0f, 1);
    EXPECT_TRUE(backend_->isEffectPlaying(again));
    // The ignored pitch is noted once.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("pitch"), std::string::npos);
}

}  // namespace
