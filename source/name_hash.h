#pragma once
// The hash of every table keyed by names read from files (XML names, settings keys, resource and archive
// names, scene paths). std::hash is the same in every run, so names that pile into one place of a table
// can be found once, by trying names against it, and written into any file: a table that probes or chains
// through them turns a file's read from linear into quadratic time. This hash is keyed with bytes drawn
// once per process, so a file cannot know where its names fall.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// SipHash-2-4 of the bytes under the 128-bit key (k0, k1): a keyed hash whose outputs cannot be aimed at
// without the key.
uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size);

// The process's keyed hash of a name: the same name gives the same value within a run, and another run
// draws another key.
struct cNameHash {
    size_t operator()(std::string_view name) const;
};

template <class T> using cNameMap = std::unordered_map<std::string, T, cNameHash>;
using cNameSet = std::unordered_set<std::string, cNameHash>;
