#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Options.h"
#include "engine/base/types.h"

// The random-input soak (--monkey N): N random taps, drags, two-finger gestures, Back keys
// and background/foreground pairs, at a child's pace and in bursts, sent to the headless
// game. Each launch runs in a child process of its own on the same data folder (--data, or
// a fresh temporary one, never the player's own); when the game ends itself (the exit
// question's OK), or a scene has had no way out for a long while, the next launch takes
// the rest of the events.
// The settings are checked after every launch and after every event. Returns the exit
// status: 0 when every launch ended cleanly, 1 on a crash, a sanitizer finding or a
// setting outside what its key may hold, 2 when the soak could not start.
int runMonkey(const Options& opts);

class Monkey {
public:
    // The first stored setting outside its key's range in the settings table, described; "" when none.
    static std::string checkSettings();

    explicit Monkey(const Options& opts);
    int run();

    enum Kind { TAP, DRAG, GESTURE, BACK, PAUSE, KINDS };
    static const char* kindName(int kind);

private:
    // Runs launch `launch` in this (child) process with up to `budget` events and reports
    // on `fd`; returns the process's exit status.
    int launch(int launch, long budget, int fd);
    void frames(int n);
    void send(int kind);
    engine::Vec2 pick();
    engine::Vec2 anywhere();
    int between(int lo, int hi);
    bool chance(double p);
    bool ended() const;
    void report(const std::string& line);

    Options opts_;
    long seed_ = 0;
    std::string dataDir_;
    // child side
    std::mt19937_64 rng_;
    int fd_ = -1;
    long sinceChange_ = 0;  // events since a scene last took the stage
    float width_ = 1024, height_ = 768;
};
