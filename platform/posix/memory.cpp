#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

// Linux 5.14; older headers lack the name.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

namespace {

// A kernel without the advice says so once; it is not asked again.
std::atomic<bool> g_unsupported{false};

} // namespace

void PrepareForWriting(void* data, size_t bytes) {
    if (!data || bytes < kPrepareFrom || g_unsupported.load(std::memory_order_relaxed))
        return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= begin)
        return;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        g_unsupported.store(true, std::memory_order_relaxed);
}

void KeepHeapWarm(size_t bytes) {
    // glibc's own thresholds move up to these as large blocks are freed; set at the start they hold from it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockBytes + 4096)); // blocks of that size included
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptHeapBytes));
    if (bytes == 0 || bytes > kHeapBlockBytes)
        return;
    auto* block = static_cast<uint8_t*>(std::malloc(bytes));
    if (!block)
        return;
    // Written through a volatile pointer: a block freed unread would otherwise never be written at all.
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile uint8_t* touch = block;
    for (size_t at = 0; at < bytes; at += page)
        touch[at] = 0;
    std::free(block);
}

} // namespace platform
