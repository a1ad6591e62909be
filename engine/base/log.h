#pragma once
#include <functional>
#include <string>

namespace engine {

// printf-style engine log; each call is one line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go (default: stderr). Pass nullptr to restore the default.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Stand-in for Android's __android_log_print: priority, tag, printf-style text.
enum AndroidLogPriority { ANDROID_LOG_DEBUG = 3, ANDROID_LOG_INFO = 4, ANDROID_LOG_WARN = 5, ANDROID_LOG_ERROR = 6 };
int androidLogPrint(int prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
using AndroidLogSink = std::function<void(int prio, const std::string& tag, const std::string& text)>;
void setAndroidLogSink(AndroidLogSink sink);

// Logs the line once for the whole run; logMissingOnce logs "missing content: PATH" so.
void logOnce(const std::string& line);
void logMissingOnce(const std::string& path);
void resetMissingLog();

}  // namespace engine
