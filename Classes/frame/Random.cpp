/*
 * Makes random generators that differ on each run, or repeat exactly once a seed is fixed in the
 * engine context.
 */
#include "frame/Random.h"

#include <cstdint>

#include "engine/base/EngineContext.h"

namespace {
// The run's fixed seed and the twisters made since it was set.
struct Seeding {
    bool fixed = false;
    long seed = 0;
    uint32_t made = 0;
};

Seeding& seeding() { return engine::EngineContext::current().state<Seeding>(); }
}  // namespace

void setFixedSeed(long seed) {
    seeding().fixed = true;
    seeding().seed = seed;
    // Restarting the count makes the same seed replay the same series of twisters.
    seeding().made = 0;
}

void clearFixedSeed() {
    seeding().fixed = false;
    seeding().made = 0;
}

bool hasFixedSeed() { return seeding().fixed; }

long fixedSeed() { return seeding().seed; }

std::mt19937 makeTwister() {
    Seeding& s = seeding();
    if (!s.fixed) {
        std::random_device device;
        return std::mt19937(device());
    }
    uint64_t seed = uint64_t(s.seed);
    // The count keeps twisters of one seed from being identical.
    std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32), s.made++};
    return std::mt19937(seq);
}
