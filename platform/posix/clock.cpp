/*
 * Supplies a monotonic nanosecond counter, which headless mode replaces with its scripted one,
 * plus wall-clock milliseconds and a sleep, which use the system in either mode.
 */
#include "platform/clock.h"

#include <ctime>

#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {

int64_t GetPerformanceCounter() {
    if (IsHeadless())
        return headless::GetCounter();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t GetPerformanceFrequency() {
    return 1000000000;
}

uint64_t GetSystemMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void SleepMs(uint32_t milliseconds) {
    timespec delay{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000};
    // nanosleep writes the unslept time back into delay, so a sleep interrupted by a signal
    // resumes with the remainder.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

} // namespace platform
