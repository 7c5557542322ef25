#pragma once
// Shared between the crash handler and its async-signal-safe helpers.

#include <cstddef>
#include <cstdint>

#include "platform/crash.h"

namespace platform {
namespace crash_internal {

struct Mapping {
    uint64_t start;
    uint64_t end;
    uint64_t offset;
    bool readable;
    bool executable;
    int16_t module; // index into the module list, -1 for anonymous memory
};

// Reads /proc/<pid>/maps (pid 0: this process) into mappings (ascending) and modules. False when the file
// cannot be read; lists longer than the room are cut (moduleOverflow / the mapping count tells).
bool ReadMappings(int processId, Mapping* mappings, size_t mappingRoom, size_t* mappingCount,
                  CrashModule* modules, size_t moduleRoom, size_t* moduleCount, bool* moduleOverflow);

} // namespace crash_internal
} // namespace platform
