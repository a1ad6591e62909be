#pragma once
#include <ctime>

// Snapshot of the local date and time, taken once at construction.
class LocalDate {
public:
    LocalDate();
    int year() const { return tm.tm_year + 1900; }
    int month() const { return tm.tm_mon + 1; }
    int mday() const { return tm.tm_mday; }
    int hour() const { return tm.tm_hour; }
    int min() const { return tm.tm_min; }
    int sec() const { return tm.tm_sec; }

    // The clock LocalDate reads: the system's unless a fixed time is set (tests, --date,
    // every headless run). A set clock runs from t with the game's clock (the frames
    // stepped since it was set, whatever the wall clock does), or stands still at t when
    // not running.
    static void setFixedTime(time_t t, bool running = true);
    static void clearFixedTime();
    static time_t now();
    // "YYYY-MM-DDTHH:MM:SS" in local time; false when malformed or not a calendar date.
    static bool parse(const char* text, time_t& out);

    time_t time = 0;
    struct tm tm {};
};
