#pragma once
#include <cstdint>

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
