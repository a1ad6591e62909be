/*
 * Paces a loop and measures its frames: wait() holds passes to a schedule, step() returns the
 * clamped time that went by.
 */
#include "FramePacer.h"

#include <SDL.h>

FramePacer::FramePacer(double intervalSeconds)
    : interval_(intervalSeconds), freq_(SDL_GetPerformanceFrequency()), next_(SDL_GetPerformanceCounter()) {}

void FramePacer::wait() {
    const uint64_t step = uint64_t(interval_ * double(freq_));
    // Advancing from the last deadline, not from now, keeps small delays from adding up.
    next_ += step;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now > next_ + 6 * step) {  // a stall (a dragged window, a debugger): no burst of frames after it
        next_ = now;
        return;
    }
    while (now < next_) {
        const uint64_t ms = (next_ - now) * 1000 / freq_;
        // With 5.4 ms left, ms is 5 and the sleep 4.
        SDL_Delay(ms > 1 ? Uint32(ms - 1) : 0);  // the last millisecond by polling: SDL_Delay oversleeps
        now = SDL_GetPerformanceCounter();
    }
}

FrameClock::FrameClock(std::function<double()> now) : now_(std::move(now)) {
    if (!now_) {
        const double freq = double(SDL_GetPerformanceFrequency());
        now_ = [freq]() { return double(SDL_GetPerformanceCounter()) / freq; };
    }
    last_ = now_();
}

double FrameClock::step() {
    const double t = now_();
    const double elapsed = t - last_;
    // Stored before clamping, so time cut from a stall is dropped, not carried over.
    last_ = t;
    if (!(elapsed > 0)) return 0;
    return elapsed < kMaxStep ? elapsed : kMaxStep;
}
