#include "frame/LocalDate.h"

#include <cmath>
#include <cstdio>

#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"

namespace {
// A clock set for the run (tests, --date); it goes with the engine context.
struct FixedClock {
    bool fixed = false;
    bool running = true;  // false: the clock stands still
    time_t time = 0;
    double setAt = 0;  // the game's clock when it was set
};

FixedClock& fixedClock() { return engine::EngineContext::current().state<FixedClock>(); }

// Seconds of frames stepped in this run; 0 before the first (a new director starts there).
double gameTime() {
    engine::Director* d = engine::Director::getInstanceIfExists();
    return d ? d->getGameTime() : 0;
}
}  // namespace

LocalDate::LocalDate() {
    time = now();
    localtime_r(&time, &tm);
}

void LocalDate::setFixedTime(time_t t, bool running) {
    FixedClock& c = fixedClock();
    c.fixed = true;
    c.running = running;
    c.time = t;
    c.setAt = gameTime();
}

void LocalDate::clearFixedTime() { fixedClock().fixed = false; }

time_t LocalDate::now() {
    // a set clock runs with the game's frames from the time it was set to, never with the wall's
    const FixedClock& c = fixedClock();
    if (c.fixed) return c.running ? c.time + time_t(std::floor(gameTime() - c.setAt)) : c.time;
    return ::time(nullptr);
}

bool LocalDate::parse(const char* text, time_t& out) {
    struct tm t {};
    int y, mo, d, h, mi, s;
    char tail = 0;
    if (!text || sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
    if (mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;  // no 31 April
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    out = mktime(&t);
    return out != (time_t)-1;
}
