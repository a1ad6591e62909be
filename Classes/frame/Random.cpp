#include "frame/Random.h"

#include <cstdint>

#include "frame/GameApp.h"

namespace {
uint32_t g_made = 0;
}  // namespace

std::mt19937 makeTwister() {
    if (!GameApp::hasSeed()) {
        std::random_device device;
        return std::mt19937(device());
    }
    uint64_t s = uint64_t(GameApp::seed());
    std::seed_seq seq{uint32_t(s), uint32_t(s >> 32), g_made++};
    return std::mt19937(seq);
}

void resetTwisterSequence() { g_made = 0; }
