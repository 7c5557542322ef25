/*
 * Keeps process-wide atomic counters that the sanitizer's malloc and free hooks update while
 * g_counting is set. The constructor zeroes the counters and opens the gate, the destructor closes
 * it, and the getters read the counters. They are shared by all instances, so a second measure
 * would reset the first.
 */
#include "tests/support/peak_memory.h"

#include <atomic>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZT_ALLOCATION_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers through these macros, Clang through __has_feature above.
#define ZT_ALLOCATION_HOOKS 1
#endif

#ifdef ZT_ALLOCATION_HOOKS
// The sanitizer runtimes' allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};
std::atomic<int64_t> g_allocations{0};

#ifdef ZT_ALLOCATION_HOOKS
void OnAllocate(const volatile void*, size_t size) {
    if (!g_counting.load(std::memory_order_relaxed))
        return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the value before the addition, so the size is added again. Held may go
    // below zero: freeing an older block of 100 and then taking 60 gives -40, and the peak stays
    // 0.
    int64_t held = g_held.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends when another thread has stored a
    // higher one.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void* pointer) {
    if (!g_counting.load(std::memory_order_relaxed) || !pointer)
        return;
    // Blocks taken before the measure began count as given back too: the peak is measured from the start.
    g_held.fetch_sub(int64_t(__sanitizer_get_allocated_size(pointer)),
                     std::memory_order_relaxed);
}

bool InstallHooks() {
    // The static installs the hooks once per process; later measures reuse them.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}
#endif

} // namespace

cPeakMemory::cPeakMemory() {
    g_held = 0;
    g_peak = 0;
    g_allocations = 0;
#ifdef ZT_ALLOCATION_HOOKS
    if (InstallHooks())
        g_counting = true;
#endif
}

cPeakMemory::~cPeakMemory() {
    g_counting = false;
}

bool cPeakMemory::Available() {
#ifdef ZT_ALLOCATION_HOOKS
    return InstallHooks();
#else
    return false;
#endif
}

size_t cPeakMemory::GetPeak() const {
    return static_cast<size_t>(g_peak.load());
}

size_t cPeakMemory::GetAllocations() const {
    return static_cast<size_t>(g_allocations.load());
}
