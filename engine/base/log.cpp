/*
 * Formats log text and hands it to replaceable sinks, with stderr as the fallback for engine and
 * Android-style lines. The sinks and the once-only sets belong to the current engine context,
 * while the mutexes and the queue of library lines are shared by the whole process. A library line
 * is cleaned first, then either delivered on the log's thread or queued until flushLibraryLines()
 * runs there. Sinks are copied under a lock and called after it is released, so they may log or
 * replace sinks themselves.
 */
#include "engine/base/log.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/EngineContext.h"

namespace engine {

namespace {

// Guards the three sinks and the writes to stderr. It is not recursive, so no sink may be called
// while it is held.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

struct LogState {
    LogSink sink;
    AndroidLogSink android;
    LogSink notice;
    std::set<std::string> missing;   // content already reported missing
    std::set<std::string> noticed;   // warnings and errors already told
};

// Library lines of other threads wait here for the log's thread; they never touch the
// context, which belongs to that thread. Kept for the whole process: a library's thread may
// still log while the program exits.
struct PendingLine {
    LogLevel level;
    std::string line;
};
struct PendingLines {
    std::mutex mutex;
    std::vector<PendingLine> lines;
    // Taken from whichever thread calls pending() first; setLogThread() changes it later.
    std::thread::id logThread = std::this_thread::get_id();
};
constexpr size_t kMaxPending = 1000;  // beyond this, lines of other threads are dropped

PendingLines& pending() {
    static PendingLines* p = new PendingLines();
    return *p;
}
[[maybe_unused]] const bool g_mainIsLogThread = (pending(), true);  // made before main, on the main thread

LogState& logState() { return EngineContext::current().state<LogState>(); }

LogSink& logSink() { return logState().sink; }

AndroidLogSink& androidSink() { return logState().android; }

std::mutex& missingMutex() {
    static std::mutex m;
    return m;
}

std::set<std::string>& missingPaths() { return logState().missing; }

// Measures first, then prints: "%d" with 42 gives n = 2 and a 3-byte buffer, the extra byte being
// for the terminator. The measuring pass uses up its argument list, hence the copy. A null format,
// a formatting error and empty output all give an empty string.
std::string formatV(const char* fmt, va_list ap) {
    if (!fmt) return std::string();
    va_list probe;
    va_copy(probe, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, probe);
    va_end(probe);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// 2 and 7 have no name in AndroidLogPriority but get their own letters; other unknown values print
// as D.
char priorityLetter(int prio) {
    switch (prio) {
        case 2: return 'V';
        case ANDROID_LOG_DEBUG: return 'D';
        case ANDROID_LOG_INFO: return 'I';
        case ANDROID_LOG_WARN: return 'W';
        case ANDROID_LOG_ERROR: return 'E';
        case 7: return 'F';
        default: return 'D';
    }
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// On the log's thread: to the sink, and a warning or an error once to the notice sink.
void deliver(LogLevel level, const std::string& line) {
    LogSink sink, notice;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = logSink();
        notice = logState().notice;
    }
    if (sink) sink(line);
    if (level < LogLevel::Warning) return;
    bool first;
    {
        // This mutex guards noticed as well as missing. It is released before the notice sink
        // runs, so that sink may log a warning of its own.
        std::lock_guard<std::mutex> lock(missingMutex());
        first = logState().noticed.insert(line).second;
    }
    if (!first) return;
    if (notice) {
        notice(line);
    } else {
        std::lock_guard<std::mutex> lock(sinkMutex());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

namespace {
thread_local int t_quiet = 0;  // QuietLibraryLines alive on this thread
}  // namespace

QuietLibraryLines::QuietLibraryLines() { ++t_quiet; }
QuietLibraryLines::~QuietLibraryLines() { --t_quiet; }

// Builds one line from the text: source "SDL", level Warning and "bad\tframe\n" give "SDL warning:
// bad?frame". Trailing white space is cut, control characters inside become '?', and bytes from
// 0x80 up pass unchanged, which keeps UTF-8 intact.
void logLibraryLine(LogLevel level, const char* source, const std::string& text) {
    if (t_quiet > 0) return;
    std::string line = std::string(source ? source : "") + " " + levelName(level) + ": ";
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        line += c < 0x20 || c == 0x7f ? '?' : char(c);  // one line whatever the library sent
    }
    {
        PendingLines& p = pending();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (std::this_thread::get_id() != p.logThread) {
            if (p.lines.size() < kMaxPending) p.lines.push_back({level, std::move(line)});
            return;
        }
    }
    // Older queued lines go first to keep the order of arrival. The queue's lock must be released
    // by now, because flushLibraryLines() takes it again.
    flushLibraryLines();
    deliver(level, line);
}

// Lines already queued stay there, and the new log thread delivers them at its next flush.
void setLogThread() {
    PendingLines& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.logThread = std::this_thread::get_id();
}

void flushLibraryLines() {
    std::vector<PendingLine> lines;
    {
        PendingLines& p = pending();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (std::this_thread::get_id() != p.logThread || p.lines.empty()) return;
        // Emptying the queue by a swap lets the sinks run without the lock. A line another thread
        // adds meanwhile waits for the next flush.
        lines.swap(p.lines);
    }
    for (const PendingLine& p : lines) deliver(p.level, p.line);
}

// The record of lines already told is kept, so a new sink does not hear earlier warnings again.
void setNoticeSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    logState().notice = std::move(sink);
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string line = formatV(fmt, ap);
    va_end(ap);

    // Copy the sink so a sink that logs (or swaps sinks) cannot deadlock.
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = logSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::lock_guard<std::mutex> lock(sinkMutex());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    logSink() = std::move(sink);
}

int androidLogPrint(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatV(fmt, ap);
    va_end(ap);
    std::string tagText = tag ? tag : "";

    AndroidLogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = androidSink();
    }
    if (sink) {
        sink(prio, tagText, text);
    } else {
        std::lock_guard<std::mutex> lock(sinkMutex());
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(prio), tagText.c_str(), text.c_str());
    }
    // The length in bytes of the formatted text, without the tag or priority.
    return static_cast<int>(text.size());
}

void setAndroidLogSink(AndroidLogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    androidSink() = std::move(sink);
}

void logOnce(const std::string& line) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(missingMutex());
        first = missingPaths().insert(line).second;
    }
    // The line is passed as an argument, not as the format, so a '%' in a path is printed as it
    // stands.
    if (first) log("%s", line.c_str());
}

void logMissingOnce(const std::string& path) { logOnce("missing content: " + path); }

// Forgets every line given to logOnce(), not just missing paths; warnings already told to the
// notice sink stay recorded.
void resetMissingLog() {
    std::lock_guard<std::mutex> lock(missingMutex());
    missingPaths().clear();
}

}  // namespace engine
