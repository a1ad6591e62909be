/*
 * Hands out random generators, seeded from random_device unless GameApp holds a fixed seed.
 */
#include "frame/Random.h"

#include <cstdint>

#include "engine/base/EngineContext.h"
#include "frame/GameApp.h"

namespace {
// Twisters made since the seed was set, in this run.
struct TwisterCount {
    uint32_t made = 0;
};

uint32_t& made() { return engine::EngineContext::current().state<TwisterCount>().made; }
}  // namespace

std::mt19937 makeTwister() {
    if (!GameApp::hasSeed()) {
        std::random_device device;
        return std::mt19937(device());
    }
    uint64_t s = uint64_t(GameApp::seed());
    // Both halves of the 64-bit seed go in, plus a running number from 0, so twisters under one
    // seed differ yet repeat when made in the same order.
    std::seed_seq seq{uint32_t(s), uint32_t(s >> 32), made()++};
    return std::mt19937(seq);
}

void resetTwisterSequence() { made() = 0; }
