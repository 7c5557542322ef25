#pragma once

// The one process-wide random generator: the 15-bit linear congruential generator of the classic C
// runtime (values 0..32767), so that every `Random() % n` draw keeps its distribution and a seed
// gives the same sequence on every platform. All draws take one lock.

#include <cstdint>

// Seeds with the current calendar time in seconds; called once at start-up.
void RandomSeed();
// Seeds with a chosen value, for reproducible sequences in tests.
void RandomSeedWith(uint32_t seed);
// The next raw value, 0..32767.
int Random();
// Random() mod n, one draw; 0 without drawing when n is 0 or negative (no division by zero).
int RandomIndex(int n);
// The next raw value divided by 32767.0: 0 and 1 are both possible.
float RandomFloat();
// min when min >= max (without drawing); else min + (max - min) x RandomFloat().
float RandomRange(float min, float max);
