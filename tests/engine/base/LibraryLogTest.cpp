// The libraries that log on their own (FFmpeg, SDL and the mixer through SDL) land in the
// engine's log with their level; warnings and errors are told once each.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "engine/base/EngineContext.h"
#include "engine/base/log.h"
#include "engine/platform/LibraryLogs.h"
#include "engine/platform/Platform.h"

namespace {

// The log and the notices of one context, collected.
struct Collected {
    std::vector<std::string> lines, notices;
    // Filled in step with lines: entry i is the thread on which the sink was handed line i, so a
    // test can prove where delivery took place.
    std::vector<std::thread::id> threads;
    // The old context goes first, so lines and notices of an earlier test can't leak into this
    // one. Both sinks capture this, so the object has to stay where it was built: a copy or a move
    // would leave them writing into the first object.
    Collected() {
        engine::EngineContext::destroy();
        engine::setLogThread();
        engine::routeLibraryLogs();
        engine::setLogSink([this](const std::string& l) {
            lines.push_back(l);
            threads.push_back(std::this_thread::get_id());
        });
        engine::setNoticeSink([this](const std::string& l) { notices.push_back(l); });
    }
    // The body runs before the members are destroyed, so the context is gone while the vectors its
    // sinks write to still exist.
    ~Collected() { engine::EngineContext::destroy(); }
};

// Splits at each newline and drops it. An empty line in the middle is kept, a closing newline adds
// no empty entry, and a last piece without a newline still counts: "a\n\nb" gives "a", "" and "b",
// while "" gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

}  // namespace

TEST(LibraryLogs, EachLibraryLineReachesTheLogWithItsLevelAndNoAddress) {
    Collected c;
    AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MP3));
    ASSERT_NE(codec, nullptr);
    // An FFmpeg context that can be logged starts with a pointer to its AVClass, so the first
    // pointer in the struct is read as that. item_name then gives the name expected in the
    // brackets, and the test needn't hard-code it.
    const AVClass* cls = *reinterpret_cast<const AVClass* const*>(codec);
    const std::string name = cls->item_name(codec);
    ASSERT_FALSE(name.empty());

    av_log(codec, AV_LOG_WARNING, "Header missing\n");
    av_log(nullptr, AV_LOG_INFO, "Qavg: %.3f", 5466.727);  // a line in two pieces
    av_log(nullptr, AV_LOG_INFO, " done\n");
    // One call holding two newlines has to come out as two log entries, each with its own level in
    // front.
    av_log(nullptr, AV_LOG_ERROR, "first\nsecond\n");
    av_log(nullptr, AV_LOG_DEBUG, "below FFmpeg's level\n");
    // The bell is a control character and comes out as "?", while the tab just before the newline
    // is trimmed away.
    av_log(nullptr, AV_LOG_WARNING, "bell\a and tab\t\n");
    SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "mixer decoder: short frame");
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "no display");
    SDL_LogDebug(SDL_LOG_CATEGORY_ERROR, "SDL_SetError's trace");
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "below the warnings");
    avcodec_free_context(&codec);

    // The order is that of the calls above, across both libraries. The two debug lines and SDL's
    // info line are absent, and the codec's name stands in its brackets without the pointer value
    // FFmpeg prints there by default.
    EXPECT_EQ(c.lines, (std::vector<std::string>{
                           "ffmpeg warning: [" + name + "] Header missing",
                           "ffmpeg info: Qavg: 5466.727 done",
                           "ffmpeg error: first",
                           "ffmpeg error: second",
                           "ffmpeg warning: bell? and tab",
                           "SDL warning: mixer decoder: short frame",
                           "SDL error: no display",
                       }));
    // the person is told the warnings and errors, not the rest
    std::vector<std::string> told = c.lines;
    // Entry 1 is the "Qavg" info line. Without it the remaining six entries are the warnings and
    // errors, in log order.
    told.erase(told.begin() + 1);
    EXPECT_EQ(c.notices, told);
}

TEST(LibraryLogs, AWarningIsToldOncePerRunAndLinesOfOtherThreadsWaitForTheLogsThread) {
    Collected c;
    std::thread other([] {
        av_log(nullptr, AV_LOG_WARNING, "from a decoder thread\n");
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "from the audio thread");
        av_log(nullptr, AV_LOG_WARNING, "from a decoder thread\n");
    });
    // Joined before the check, so all three lines have certainly been issued: an empty log then
    // means they are being held, not that the thread was slow.
    other.join();
    EXPECT_TRUE(c.lines.empty());
    av_log(nullptr, AV_LOG_WARNING, "here\n");  // the waiting lines go first
    EXPECT_EQ(c.lines, (std::vector<std::string>{"ffmpeg warning: from a decoder thread",
                                                 "SDL warning: from the audio thread",
                                                 "ffmpeg warning: from a decoder thread", "ffmpeg warning: here"}));
    // Three of the four lines were issued on the other thread, yet the sink has to be called on
    // this one for each of them.
    for (std::thread::id t : c.threads) EXPECT_EQ(t, std::this_thread::get_id());
    // The decoder line is in the log twice but is told once; repeats are dropped from the notices
    // only.
    EXPECT_EQ(c.notices, (std::vector<std::string>{"ffmpeg warning: from a decoder thread",
                                                   "SDL warning: from the audio thread", "ffmpeg warning: here"}));

    // a new run tells it again
    engine::EngineContext::destroy();
    std::vector<std::string> told;
    engine::setNoticeSink([&told](const std::string& l) { told.push_back(l); });
    av_log(nullptr, AV_LOG_WARNING, "here\n");
    // "here" was already told above, so seeing it again shows that destroying the context also
    // forgets what has been told.
    EXPECT_EQ(told, std::vector<std::string>{"ffmpeg warning: here"});
}

TEST(LibraryLogs, ATracedRunShowsThemAsLogLinesAndAPlainRunTellsWarningsOnStandardError) {
    for (bool traced : {true, false}) {
        SCOPED_TRACE(traced ? "traced" : "plain");
        engine::PlatformOptions po;
        po.trace = traced;
        // Capturing starts before init, so anything that start-up prints would also land in the
        // exact comparisons below.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        engine::Platform::getInstance()->init(po);
        // The temporary thread is joined in the same statement, so its line is issued before the
        // ones below and has to be printed ahead of them.
        std::thread([] { SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "late buffer"); }).join();
        av_log(nullptr, AV_LOG_WARNING, "damaged packet\n");
        av_log(nullptr, AV_LOG_WARNING, "damaged packet\n");
        av_log(nullptr, AV_LOG_INFO, "stream info\n");
        engine::Platform::getInstance()->frame();
        engine::Platform::getInstance()->setTrace(false);
        engine::Platform::shutdown();
        const std::vector<std::string> out = linesOf(testing::internal::GetCapturedStdout());
        const std::vector<std::string> err = linesOf(testing::internal::GetCapturedStderr());
        if (traced) {
            EXPECT_EQ(out, (std::vector<std::string>{"0.000 log SDL warning: late buffer",
                                                     "0.000 log ffmpeg warning: damaged packet",
                                                     "0.000 log ffmpeg warning: damaged packet",
                                                     "0.000 log ffmpeg info: stream info"}));
            // The streamed front() is evaluated only when the check fails, and then err has at
            // least one line.
            EXPECT_TRUE(err.empty()) << err.front();
        } else {
            EXPECT_TRUE(out.empty()) << out.front();
            // Without a trace the repeated packet warning shows once, the info line not at all,
            // and standard output stays empty.
            EXPECT_EQ(err, (std::vector<std::string>{"SDL warning: late buffer", "ffmpeg warning: damaged packet"}));
        }
    }
}
