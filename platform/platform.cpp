/*
 * Resolves the backend lazily: the first query reads ZT_PLATFORM and caches the answer in one
 * atomic, which later queries and the test override share.
 */
#include "platform/platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::atomic<int> g_backend{-1};

} // namespace

eBackend GetBackend() {
    int value = g_backend.load();
    if (value < 0) {
        const char* name = std::getenv("ZT_PLATFORM");
        value = (name && std::strcmp(name, "headless") == 0) ? static_cast<int>(eBackend::Headless)
                                                             : static_cast<int>(eBackend::Sdl);
        // If another thread stored a choice first, the exchange fails and puts that choice in
        // expected, which is then returned.
        int expected = -1;
        if (!g_backend.compare_exchange_strong(expected, value))
            value = expected;
    }
    return static_cast<eBackend>(value);
}

void SetBackendForTests(eBackend backend) {
    g_backend = static_cast<int>(backend);
}

} // namespace platform
