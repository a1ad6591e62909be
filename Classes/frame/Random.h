#pragma once
#include <random>

// A new Mersenne Twister for one use: seeded from the device's random source, or, when
// GameApp has a fixed seed, from that seed and the number of twisters made since it was set.
std::mt19937 makeTwister();

// Restarts the count of twisters made (the seed changed).
void resetTwisterSequence();
