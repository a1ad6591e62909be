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

// How serious a line of a library is.
enum class LogLevel { Debug, Info, Warning, Error };

// A line of a library that logs on its own (FFmpeg, SDL and the mixer), from any thread.
// It reaches the log sink as "SOURCE LEVEL: TEXT" on the log's thread: at once when called
// there, else at the next flushLibraryLines() there, in the order the lines came. Without a
// log sink it goes nowhere. Warnings and errors also go to the notice sink, once each per run.
void logLibraryLine(LogLevel level, const char* source, const std::string& text);
// Makes the calling thread the log's thread (the engine's); until then it is the thread
// that started the program.
void setLogThread();
// Delivers the lines other threads left; does nothing off the log's thread.
void flushLibraryLines();
// Where a run's warnings and errors are told to the person running it (default: stderr).
// Pass nullptr to restore the default.
void setNoticeSink(LogSink sink);

// While one lives, the library lines logged from its thread are dropped: a check that reads a
// damaged file on purpose tells what it found in a line of its own.
class QuietLibraryLines {
public:
    QuietLibraryLines();
    ~QuietLibraryLines();
    QuietLibraryLines(const QuietLibraryLines&) = delete;
    QuietLibraryLines& operator=(const QuietLibraryLines&) = delete;
};

// Logs the line once for the whole run; logMissingOnce logs "missing content: PATH" so.
void logOnce(const std::string& line);
void logMissingOnce(const std::string& path);
void resetMissingLog();

}  // namespace engine
