#pragma once
// The fuzz targets the replay program holds, each by its name (fuzz/<name>_fuzz.cpp), ended by an entry
// without a name. The build generates the table.

#include <cstddef>
#include <cstdint>

struct sReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null where the target has none
};

extern const sReplayTarget kReplayTargets[];
