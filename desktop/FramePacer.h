#pragma once
#include <cstdint>
#include <functional>

// Holds a loop to one pass per interval of wall time. A loop that falls far behind starts
// afresh instead of rushing to catch up.
class FramePacer {
public:
    explicit FramePacer(double intervalSeconds);
    // Sleeps until the next pass is due.
    void wait();

private:
    double interval_ = 0;
    uint64_t freq_ = 1;
    uint64_t next_ = 0;  // performance-counter ticks
};

// The game time of each frame in a window: the wall time since the previous frame, so a slow
// machine plays at the real speed with fewer frames, held to kMaxStep so that a stall (a
// dragged window, a debugger, a busy machine's hiccup) is not one jump.
class FrameClock {
public:
    static constexpr double kMaxStep = 0.1;
    // `now` gives monotonic seconds; the SDL performance counter when empty.
    explicit FrameClock(std::function<double()> now = nullptr);
    // Seconds since the previous step (the first: since construction), 0 to kMaxStep.
    double step();

private:
    std::function<double()> now_;
    double last_ = 0;
};
