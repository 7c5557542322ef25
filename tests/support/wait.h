#pragma once
// Waiting on the thing itself: a test polls the condition it needs and gives up only at a deadline generous
// enough for a busy two-core machine under the sanitizers (minutes; alone, the same waits end in moments).

#include <chrono>
#include <thread>

namespace test {

constexpr std::chrono::milliseconds kSlowDeadline = std::chrono::minutes(3);

// True as soon as `ready()` is; false when it still is not at the deadline.
template <typename Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds wait = kSlowDeadline,
               std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return ready();
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace test
