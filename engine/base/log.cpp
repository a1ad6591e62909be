#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "engine/base/EngineContext.h"

namespace engine {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

struct LogState {
    LogSink sink;
    AndroidLogSink android;
    std::set<std::string> missing;  // content already reported missing
};

LogState& logState() { return EngineContext::current().state<LogState>(); }

LogSink& logSink() { return logState().sink; }

AndroidLogSink& androidSink() { return logState().android; }

std::mutex& missingMutex() {
    static std::mutex m;
    return m;
}

std::set<std::string>& missingPaths() { return logState().missing; }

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

}  // namespace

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
    if (first) log("%s", line.c_str());
}

void logMissingOnce(const std::string& path) { logOnce("missing content: " + path); }

void resetMissingLog() {
    std::lock_guard<std::mutex> lock(missingMutex());
    missingPaths().clear();
}

}  // namespace engine
