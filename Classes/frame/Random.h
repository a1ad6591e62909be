#pragma once
#include <random>

// A fixed seed for lrand48 and the twisters (--seed, tests), kept with the run's engine
// context; without one the clock and the device's random source seed.
void setFixedSeed(long seed);
void clearFixedSeed();
bool hasFixedSeed();
long fixedSeed();

// A new Mersenne Twister for one use: seeded from the device's random source, or, with a
// fixed seed, from that seed and the number of twisters made since it was set.
std::mt19937 makeTwister();
