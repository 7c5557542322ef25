// Buffers about to be written whole: their fresh pages are made present in one call, their contents stay
// as they were, and only the whole pages inside the range are touched. The main heap kept warm: what a
// thread then allocates takes pages it already has.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/memory.h"

namespace {

using platform::PrepareForWriting;

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Fresh pages of their own, none present yet; released at the end.
struct sFreshPages {
    explicit sFreshPages(size_t count) : bytes(count * kPage) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
    }
    ~sFreshPages() {
        if (data)
            munmap(data, bytes);
    }
    // Which of the pages are present.
    std::vector<bool> Present() const {
        std::vector<unsigned char> state(bytes / kPage);
        std::vector<bool> present(state.size());
        if (mincore(data, bytes, state.data()) == 0)
            for (size_t i = 0; i < state.size(); ++i)
                present[i] = state[i] & 1;
        return present;
    }
    size_t bytes;
    uint8_t* data;
};

// Whether the kernel can make pages present on request (Linux 5.14 and later); else the call leaves the
// pages to fault as before, which the contents' tests still check.
bool CanPopulate() {
    sFreshPages probe(1);
    return probe.data && madvise(probe.data, kPage, 23 /* MADV_POPULATE_WRITE */) == 0;
}

TEST(PrepareForWriting, MakesTheWholePagesInsideTheRangePresent) {
    const size_t pages = 2 * platform::kPrepareFrom / kPage + 2;
    struct sCase {
        size_t from, to; // bytes into the mapping
        size_t firstPresent, lastPresent; // pages, inclusive; first > last: none
    };
    const sCase cases[] = {
        {0, pages * kPage, 0, pages - 1},                      // all of it
        {kPage / 2, pages * kPage - kPage / 2, 1, pages - 2},  // the partial pages at both ends stay untouched
        {kPage, kPage + platform::kPrepareFrom, 1, platform::kPrepareFrom / kPage},
        {0, platform::kPrepareFrom - 1, 1, 0},                  // below the size worth a call
    };
    if (!CanPopulate())
        GTEST_SKIP() << "this kernel does not make pages present on request";
    for (const sCase& c : cases) {
        sFreshPages fresh(pages);
        ASSERT_NE(fresh.data, nullptr);
        PrepareForWriting(fresh.data + c.from, c.to - c.from);
        const std::vector<bool> present = fresh.Present();
        for (size_t page = 0; page < pages; ++page)
            EXPECT_EQ(present[page], page >= c.firstPresent && page <= c.lastPresent)
                << "page " << page << " of the range " << c.from << ".." << c.to;
    }
}

TEST(PrepareForWriting, KeepsTheContents) {
    // A buffer of the heap, written before: what it holds stays, the bytes around it too.
    std::vector<uint8_t> buffer(3 * platform::kPrepareFrom);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> before = buffer;
    PrepareForWriting(buffer.data() + 100, buffer.size() - 200);
    EXPECT_EQ(buffer, before);
    // Fresh pages read as zero afterwards.
    sFreshPages fresh(platform::kPrepareFrom / kPage);
    ASSERT_NE(fresh.data, nullptr);
    PrepareForWriting(fresh.data, fresh.bytes);
    EXPECT_EQ(std::vector<uint8_t>(fresh.data, fresh.data + fresh.bytes), std::vector<uint8_t>(fresh.bytes, 0));
}

TEST(PrepareForWriting, TakesNothingAndNoBuffer) {
    PrepareForWriting(nullptr, 1 << 20);
    PrepareForWriting(nullptr, 0);
    uint8_t byte = 5;
    PrepareForWriting(&byte, 0);
    EXPECT_EQ(byte, 5);
}

// Writes every byte, and reads one of each page back: written memory that is only freed afterwards would
// otherwise not need writing at all.
void Write(void* block, size_t bytes, uint8_t value, long& sum) {
    std::memset(block, value, bytes);
    const volatile uint8_t* read = static_cast<const uint8_t*>(block);
    for (size_t at = 0; at < bytes; at += kPage)
        sum += read[at];
}

// The page faults of the calling thread so far.
long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

TEST(KeepHeapWarm, WhatTheThreadAllocatesNextTakesPagesItHas) {
    if (kSanitizerHeap)
        GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
    // In a thread of its own: its heap is its own too, and a fresh one.
    long faults = -1, kept = -1, sum = 0;
    std::thread([&] {
        platform::KeepHeapWarm(3u << 20);
        // A level's worth of objects and a picture of 1 MB: all of it fits in what was warmed.
        std::vector<void*> blocks;
        const long before = ThreadFaults();
        for (int i = 0; i < 8000; ++i)
            blocks.push_back(std::malloc(96 + i % 7 * 32));
        void* picture = std::malloc(1u << 20);
        for (void* block : blocks)
            Write(block, 96, 1, sum);
        Write(picture, 1u << 20, 2, sum);
        faults = ThreadFaults() - before;
        // Freed and taken again: it stays with the heap, not given back and faulted in anew.
        std::free(picture);
        const long again = ThreadFaults();
        picture = std::malloc(1u << 20);
        Write(picture, 1u << 20, 3, sum);
        kept = ThreadFaults() - again;
        std::free(picture);
        for (void* block : blocks)
            std::free(block);
    }).join();
    // 2.2 MB of fresh pages would be over 500 faults.
    EXPECT_LT(faults, 20);
    EXPECT_LT(kept, 5);
    EXPECT_EQ(sum, 8000 * 1 + 256 * 2 + 256 * 3);
}

} // namespace
