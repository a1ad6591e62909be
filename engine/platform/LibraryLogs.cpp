#include "engine/platform/LibraryLogs.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "engine/base/log.h"

namespace engine {

namespace {

// Each complete line of `text` goes to the log; a tail without its newline waits in `held`
// for the rest of the line.
void sendLines(LogLevel level, const char* source, std::string& held, LogLevel& heldLevel, const std::string& text) {
    constexpr size_t kMaxLine = 4096;
    if (held.empty() || level > heldLevel) heldLevel = level;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        held.append(text, start, nl - start);
        logLibraryLine(heldLevel, source, held);
        held.clear();
        heldLevel = level;
    }
    held.append(text, start, std::string::npos);
    if (held.size() > kMaxLine) {
        logLibraryLine(heldLevel, source, held);
        held.clear();
    }
}

LogLevel ffmpegLevel(int level) {
    if (level <= AV_LOG_ERROR) return LogLevel::Error;
    if (level <= AV_LOG_WARNING) return LogLevel::Warning;
    if (level <= AV_LOG_INFO) return LogLevel::Info;
    return LogLevel::Debug;
}

// FFmpeg writes a line in pieces at times; each thread keeps its unfinished one. The line
// names its component ("[aac] ..."), never its address, so runs compare alike.
void fromFfmpeg(void* object, int level, const char* fmt, va_list args) {
    if (level > av_log_get_level() || !fmt) return;
    thread_local std::string held;
    thread_local LogLevel heldLevel = LogLevel::Debug;
    char buf[2048];
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    if (n < 0) return;
    std::string text(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
    if (held.empty() && object) {
        const AVClass* cls = *static_cast<const AVClass* const*>(object);
        if (cls) {
            const char* name = cls->item_name ? cls->item_name(object) : cls->class_name;
            if (name) text = std::string("[") + name + "] " + text;
        }
    }
    sendLines(ffmpegLevel(level), "ffmpeg", held, heldLevel, text);
}

LogLevel sdlLevel(SDL_LogPriority priority) {
    if (priority >= SDL_LOG_PRIORITY_ERROR) return LogLevel::Error;
    if (priority == SDL_LOG_PRIORITY_WARN) return LogLevel::Warning;
    if (priority == SDL_LOG_PRIORITY_INFO) return LogLevel::Info;
    return LogLevel::Debug;
}

void fromSdl(void*, int, SDL_LogPriority priority, const char* message) {
    std::string held;
    LogLevel heldLevel = LogLevel::Debug;
    sendLines(sdlLevel(priority), "SDL", held, heldLevel, std::string(message ? message : "") + "\n");
}

}  // namespace

void routeLibraryLogs() {
    av_log_set_callback(fromFfmpeg);
    SDL_LogSetOutputFunction(fromSdl, nullptr);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);  // SDL_Quit puts back its own
}

}  // namespace engine
