// Every sound passes the same checks in front of whichever audio backend plays it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SoundFiles.h"
#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/platform/LibraryLogs.h"

extern "C" {
#include <libavutil/log.h>
}

using engine::AudioBackend;
using engine::SimpleAudioEngine;
using namespace soundfiles;

namespace {

// Passes every call on to the backend under test and keeps the file each play was handed.
class Spy : public AudioBackend {
public:
    // Owns the backend under test. The spy sits behind the engine's checks, so what it sees is
    // what those checks let through.
    explicit Spy(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}
    std::vector<std::string> files;  // one per play or preload: "" is silence

    void playMusic(const std::string& p, const std::string& f, bool loop) override {
        files.push_back(f);
        inner_->playMusic(p, f, loop);
    }
    void stopMusic() override { inner_->stopMusic(); }
    void pauseMusic() override { inner_->pauseMusic(); }
    void resumeMusic() override { inner_->resumeMusic(); }
    void setMusicVolume(float v) override { inner_->setMusicVolume(v); }
    bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
    void preloadEffect(const std::string& p, const std::string& f) override {
        files.push_back(f);
        inner_->preloadEffect(p, f);
    }
    void unloadEffect(const std::string& p) override { inner_->unloadEffect(p); }
    unsigned playEffect(const std::string& p, const std::string& f, bool loop, float pitch, float pan,
                        float gain) override {
        files.push_back(f);
        return inner_->playEffect(p, f, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) override { inner_->stopEffect(id); }
    void stopAllEffects() override { inner_->stopAllEffects(); }
    void setEffectsVolume(float v) override { inner_->setEffectsVolume(v); }
    // The stream calls bring samples or an id, not a file, so there is nothing to keep from them.
    unsigned openStream() override { return inner_->openStream(); }
    void queueStream(unsigned id, const int16_t* s, size_t n) override { inner_->queueStream(id, s, n); }
    double streamPlayed(unsigned id) const override { return inner_->streamPlayed(id); }
    void pauseStream(unsigned id, bool paused) override { inner_->pauseStream(id, paused); }
    void closeStream(unsigned id) override { inner_->closeStream(id); }
    void suspendStreams(bool s) override { inner_->suspendStreams(s); }

private:
    std::unique_ptr<AudioBackend> inner_;
};

// One backend to run the tests on. make builds a new one for each test, so no state passes from
// one test to the next.
struct BackendKind {
    const char* name;
    std::function<std::unique_ptr<AudioBackend>()> make;
};

// The names become the ends of the test names, so they must be unique and hold only letters,
// digits and underscores.
const BackendKind kBackends[] = {
    {"recording", [] { return std::make_unique<engine::RecordingAudioBackend>(); }},
    {"sdl_mixer", [] { return std::make_unique<engine::SdlMixerBackend>(); }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const BackendKind& k, std::ostream* os) { *os << k.name; }

std::string g_dir;

// The files of the cases, written once.
void writeSounds(const std::string& dir) {
    writeWav(dir + "/long.wav", 4.0);
    writeWav(dir + "/wav_named.mp3", 0.5);  // the content decides, not the name
    // One second rounds to 38 frames (44100 / 1152 = 38.28) of 417 bytes each.
    writeMp3(dir + "/tone.mp3", 1.0);
    // 613 s gives 23466 frames, about 9.8 MB. Even a length estimated from the size at 128 kbit/s
    // comes to about 612 s, still over the 600 s limit for effects.
    writeMp3(dir + "/long.mp3", 613);       // too long for an effect, fine as music
    writeWav(dir + "/rate1.wav", 100, 1);
    // No samples, only a header. The rate fits in 32 unsigned bits but not in a signed int, so the
    // expected log line also shows that it is not printed as a negative number.
    writeWav(dir + "/rate_huge.wav", 0, 4000000000u);
    writeWav(dir + "/channels0.wav", 0.1, 22050, 0);
    writeWav(dir + "/channels200.wav", 0.01, 22050, 200);
    // 15 minutes of silence (sparse): too long to convert whole as an effect
    const uint32_t bytes15 = 22050 * 2 * 900;
    // Zero seconds writes just the 44-byte header; the two sizes in it are patched next and the
    // data is added by resizing.
    writeWav(dir + "/long15min.wav", 0);
    {
        // Opening with in and out keeps the existing header, where out alone would empty the file.
        // The block closes the stream, so the patch is on file before the resize.
        std::ofstream patch(dir + "/long15min.wav", std::ios::binary | std::ios::in | std::ios::out);
        // The RIFF size is at byte 4 and the data size at byte 40: 12 bytes of RIFF header, 24 of
        // the format chunk and 4 of the word "data" come before it.
        patch.seekp(4);
        put32(patch, 36 + bytes15);
        patch.seekp(40);
        put32(patch, bytes15);
    }
    std::filesystem::resize_file(dir + "/long15min.wav", 44 + uint64_t(bytes15));
    // a header that claims 2 s of data in a file of 100 minutes
    writeWav(dir + "/lying.wav", 2.0);
    // The header still says 88200 bytes, while the file holds 264600000, which is 6000 s at 44100
    // bytes a second. The refusal expected for it names the real length.
    std::filesystem::resize_file(dir + "/lying.wav", 44 + uint64_t(22050) * 2 * 6000);
    // The count is given because the text contains zero bytes. The RIFF size of 4 covers just the
    // word WAVE, so no format chunk follows.
    std::ofstream(dir + "/riff_only.wav", std::ios::binary).write("RIFF\x04\0\0\0WAVE", 12);
    writeFlac(dir + "/flac.mp3");
    writeAiff(dir + "/aiff.wav");
    writeOpus(dir + "/opus.ogg");
    writeDamagedMidi(dir + "/midi.mp3");
    std::ofstream(dir + "/empty.mp3");
    std::ofstream(dir + "/text.mp3") << "ID3 and then nothing a demuxer takes";
    // A plain open of a pipe for reading waits until someone writes to it, so a check that simply
    // opened this one would hang the test.
    mkfifo((dir + "/fifo.wav").c_str(), 0600);
}

class SoundContract : public ::testing::TestWithParam<BackendKind> {
protected:
    // Runs once for both backends, which therefore read the same files; the tests must not change
    // them.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char tmpl[] = "/tmp/pemo-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        g_dir = tmpl;
        writeSounds(g_dir);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    }
    void SetUp() override {
        oldRoot_ = engine::FileUtils::getInstance()->getContentRoot();
        engine::FileUtils::getInstance()->setContentRoot(g_dir);
        engine::resetMissingLog();
        engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
        engine::setLogThread();
        engine::routeLibraryLogs();  // FFmpeg's own lines about a damaged file would be lines of the log too
        auto spy = std::make_unique<Spy>(GetParam().make());
        // Borrowed before the move hands the spy to the engine. It stays usable until TearDown
        // replaces the backend.
        spy_ = spy.get();
        SimpleAudioEngine::setBackend(std::move(spy));
    }
    void TearDown() override {
        // The backend goes first, while the sink and the content root it ran with are still in
        // place. The FFmpeg callback and the sink follow, since the sink's lambda refers to this
        // fixture.
        SimpleAudioEngine::setBackend(nullptr);
        av_log_set_callback(av_log_default_callback);
        engine::setLogSink(nullptr);
        engine::resetMissingLog();
        engine::FileUtils::getInstance()->setContentRoot(oldRoot_);
    }
    SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }

    Spy* spy_ = nullptr;
    std::vector<std::string> logs_;
    std::string oldRoot_;
};

struct Case {
    const char* path;
    const char* refusal;  // the one log line, "" when the sound is admitted
};

TEST_P(SoundContract, AnEffectIsAdmittedOrRefusedOnceWithOneLineAndPlaysAsSilence) {
    // Lengths follow from the bytes: long15min.wav has 39690000 of them, and at 22050 samples of 2
    // bytes a second that is 900 s. The files with a misleading extension show that the content
    // decides in both directions: wav_named.mp3 passes, aiff.wav does not.
    const Case cases[] = {
        {"long.wav", ""},
        {"wav_named.mp3", ""},
        {"tone.mp3", ""},
        {"snd/none.mp3", "missing content: snd/none.mp3"},
        {"rate1.wav", "audio: sound rate1.wav refused: sample rate 1 Hz"},
        {"rate_huge.wav", "audio: sound rate_huge.wav refused: sample rate 4000000000 Hz"},
        {"channels0.wav", "audio: sound channels0.wav refused: 0 channels"},
        {"channels200.wav", "audio: sound channels200.wav refused: 200 channels"},
        {"long15min.wav", "audio: sound long15min.wav refused: length 900 s"},
        {"lying.wav", "audio: sound lying.wav refused: length 6000 s"},
        {"long.mp3", "audio: sound long.mp3 refused: longer than 600 s"},
        {"riff_only.wav", "audio: sound riff_only.wav refused: no format"},
        {"flac.mp3", "audio: sound flac.mp3 refused: not a WAV, Ogg Vorbis or MP3 file"},
        {"aiff.wav", "audio: sound aiff.wav refused: not a WAV, Ogg Vorbis or MP3 file"},
        {"midi.mp3", "audio: sound midi.mp3 refused: not a WAV, Ogg Vorbis or MP3 file"},
        {"empty.mp3", "audio: sound empty.mp3 refused: not a WAV, Ogg Vorbis or MP3 file"},
        {"opus.ogg", "audio: sound opus.ogg refused: codec opus"},
        {"text.mp3", "audio: sound text.mp3 refused: damaged"},
        {"fifo.wav", "audio: sound fifo.wav refused: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        logs_.clear();
        spy_->files.clear();
        const bool admitted = !*c.refusal;
        // One preload and two plays of the same path: a refused sound must log on the first of
        // them only, yet each play still returns a new nonzero id.
        audio()->preloadEffect(c.path);
        const unsigned a = audio()->playEffect(c.path);
        const unsigned b = audio()->playEffect(c.path, true);
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_NE(a, b);
        // The looping one would otherwise run on through the remaining cases.
        audio()->stopEffect(b);
        const std::string file = admitted ? g_dir + "/" + c.path : "";
        // Three entries, one for each call above: the full path when admitted, an empty name when
        // refused. Refusal thus reaches the backend as silence, not as a skipped call.
        EXPECT_EQ(spy_->files, std::vector<std::string>(3, file));
        if (admitted) {
            EXPECT_TRUE(logs_.empty()) << logs_[0];
        } else {
            ASSERT_EQ(logs_.size(), 1u);
            // Only the start is compared, so a reason may be followed by further detail.
            EXPECT_EQ(logs_[0].rfind(c.refusal, 0), 0u) << logs_[0];
        }
    }
    audio()->stopAllEffects();
}

TEST_P(SoundContract, MusicIsCheckedAgainstItsOwnLimitsAndARefusedOneLeavesSilence) {
    const Case cases[] = {
        {"long.wav", ""},
        {"long15min.wav", ""},  // music streams: a long one is fine
        {"long.mp3", ""},
        {"snd/bgm/none.mp3", "missing content: snd/bgm/none.mp3"},
        {"rate1.wav", "audio: music rate1.wav refused: sample rate 1 Hz"},
        {"midi.mp3", "audio: music midi.mp3 refused: not a WAV, Ogg Vorbis or MP3 file"},
        {"opus.ogg", "audio: music opus.ogg refused: codec opus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool admitted = !*c.refusal;
        // Known good music is started first, so that a refused one has something to silence.
        audio()->playBackgroundMusic("long.wav", true);
        ASSERT_TRUE(audio()->isBackgroundMusicPlaying());
        // Cleared after long.wav has started, so that only the calls for this case are counted.
        logs_.clear();
        spy_->files.clear();
        audio()->playBackgroundMusic(c.path, true);
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), admitted);
        // Resuming after a refusal must not bring long.wav back.
        audio()->resumeBackgroundMusic();
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), admitted);
        // A second play of the same path shows that its refusal is not logged again; with the
        // first it makes the two files expected below.
        audio()->playBackgroundMusic(c.path, false);
        EXPECT_EQ(spy_->files, std::vector<std::string>(2, admitted ? g_dir + "/" + c.path : ""));
        if (admitted) {
            EXPECT_TRUE(logs_.empty()) << logs_[0];
        } else {
            ASSERT_EQ(logs_.size(), 1u);
            EXPECT_EQ(logs_[0], c.refusal);
        }
        audio()->stopBackgroundMusic();
    }
}

// Makes names such as EveryBackend/SoundContract.<test>/recording, so one backend can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(EveryBackend, SoundContract, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<BackendKind>& i) { return std::string(i.param.name); });

// The damaged MIDI froze the mixer's loader for good; it is run in a child that is killed
// if it does not answer, so a hang fails the test instead of holding it.
TEST(SoundGate, ADamagedMidiAsMusicIsRefusedWithoutReachingTheMixer) {
    char tmpl[] = "/tmp/pemo-midi-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    writeDamagedMidi(dir + "/menu.mp3");
    // The child has its own copy of the process, so the content root, the sink and the backend it
    // sets do not touch the parent's.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::FileUtils::getInstance()->setContentRoot(dir);
        std::vector<std::string> logs;
        engine::setLogSink([&](const std::string& l) { logs.push_back(l); });
        SimpleAudioEngine::setBackend(std::make_unique<engine::SdlMixerBackend>());
        SimpleAudioEngine::getInstance()->playBackgroundMusic("menu.mp3", true);
        // Success needs all three: nothing playing, exactly one line, and that line word for word.
        // A failed check in the child would not reach the parent's results, so the answer goes
        // back as the exit code.
        const bool ok = !SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying() && logs.size() == 1 &&
                        logs[0] == "audio: music menu.mp3 refused: not a WAV, Ogg Vorbis or MP3 file";
        // _exit skips the exit handlers and does not flush output buffers inherited from the
        // parent, which could otherwise be printed twice.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    pid_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With WNOHANG, waitpid returns 0 while the child is running, so this polls every 20 ms for at
    // most 30 s.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        // After the kill this wait may block: it collects the dead child so that no zombie is
        // left.
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the game hung on the damaged MIDI";
    } else {
        // The exit code means something only after a normal exit, so that is tested first; a child
        // ended by a signal fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Reached only once the child has ended, since it reads its file from this directory.
    std::filesystem::remove_all(dir);
}

}  // namespace
