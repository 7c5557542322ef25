#pragma once
// High-resolution monotonic time. The headless backend reads a scripted counter instead.

#include <cstdint>

namespace platform {

int64_t GetPerformanceCounter();
int64_t GetPerformanceFrequency();
// Wall-clock milliseconds for seeding and timestamps (not scripted).
uint64_t GetSystemMilliseconds();
void SleepMs(uint32_t milliseconds);

} // namespace platform
