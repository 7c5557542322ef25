#pragma once
// Memory the program is about to write: fresh pages cost a fault each at their first touch, and in a
// virtual machine a fault costs microseconds to tens of them (a megabyte of fresh pages is milliseconds).

#include <cstddef>

namespace platform {

// Makes the pages of a buffer that is about to be written whole present in one call, instead of one fault
// each at its first touch. Only the whole pages inside the range, and only for ranges of kPrepareFrom bytes
// or more: a small buffer mostly lies in pages the heap already has. Nothing changes in the contents, and
// where the system cannot do it the pages simply fault as before.
constexpr size_t kPrepareFrom = 64 * 1024;
void PrepareForWriting(void* data, size_t bytes);

// The memory the calling thread's allocations take (its heap), kept warm: what is freed stays with the
// heap (up to kKeptHeapBytes at its top) for the next allocations instead of going back to the system,
// blocks up to kHeapBlockBytes (a padded 1024 x 1024 picture) come from the heap rather than from pages
// mapped for each and unmapped when freed, and `bytes` of the heap are touched now. A level's objects and
// pictures then take pages the process already has. Called on the thread that builds the levels, once,
// when it has loaded what comes before them.
constexpr size_t kKeptHeapBytes = 32u << 20;
constexpr size_t kHeapBlockBytes = 4u << 20;
void KeepHeapWarm(size_t bytes);

} // namespace platform
