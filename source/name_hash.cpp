/*
 * Hashes byte strings with SipHash-2-4 and gives cNameHash one key for the whole process. The
 * input is mixed into a four-word state eight bytes at a time, then comes a closing word with the
 * leftover bytes and the length, then the final rounds. Hash values hold for one run, so neither
 * they nor a table order that follows from them belongs in saved data.
 */
#include "source/name_hash.h"

#include <chrono>
#include <cstring>
#include <random>

namespace {

// bits must be 1 to 63: with 0 or 64 one of the shifts would be by the full width, which is
// undefined.
uint64_t Rotate(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

struct sSipState {
    uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = Rotate(v1, 13);
        v1 ^= v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotate(v1, 17);
        v1 ^= v2;
        v2 = Rotate(v2, 32);
    }
    // The word enters v3 before the two rounds and v0 after them; both the order and the round
    // count are part of the algorithm.
    void Compress(uint64_t word) {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

// A whole word, little-endian as the reference reads it, whatever the machine.
uint64_t Word(const unsigned char* p) {
    // Copied because p need not be aligned for a 64-bit read.
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// The last word: the bytes after the whole words and the length's low byte on top.
uint64_t LastWord(const unsigned char* p, size_t size) {
    // The shift keeps the length modulo 256. For "abc" the result is 0x0300000000636261; a size
    // divisible by 8 reads nothing through p.
    uint64_t word = uint64_t(size) << 56;
    switch (size & 7) {
    case 7:
        word |= uint64_t(p[6]) << 48;
        [[fallthrough]];
    case 6:
        word |= uint64_t(p[5]) << 40;
        [[fallthrough]];
    case 5:
        word |= uint64_t(p[4]) << 32;
        [[fallthrough]];
    case 4:
        word |= uint64_t(p[3]) << 24;
        [[fallthrough]];
    case 3:
        word |= uint64_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        word |= uint64_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        word |= uint64_t(p[0]);
        break;
    default:
        break;
    }
    return word;
}

struct sProcessKey {
    uint64_t k0 = 0, k1 = 0;

    sProcessKey() {
        std::random_device::result_type drawn[4] = {};
        // Both opening the device and drawing from it may throw; the fallback overwrites all four
        // parts, including those already drawn.
        try {
            std::random_device device;
            for (auto& part : drawn)
                part = device();
        } catch (...) {
            // No source of random bytes: the clock and where this process was placed in memory still differ
            // from run to run.
            const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
            const uint64_t place = uint64_t(reinterpret_cast<uintptr_t>(this));
            drawn[0] = static_cast<std::random_device::result_type>(now);
            drawn[1] = static_cast<std::random_device::result_type>(now >> 32);
            drawn[2] = static_cast<std::random_device::result_type>(place);
            drawn[3] = static_cast<std::random_device::result_type>(place >> 32);
        }
        // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
        k0 = uint64_t(drawn[0]) << 32 ^ drawn[1];
        k1 = uint64_t(drawn[2]) << 32 ^ drawn[3];
    }
};

} // namespace

uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) {
    sSipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
                k1 ^ 0x7465646279746573ull};
    const auto* p = static_cast<const unsigned char*>(data);
    const size_t whole = size & ~size_t(7);
    for (size_t at = 0; at < whole; at += 8)
        s.Compress(Word(p + at));
    s.Compress(LastWord(p + whole, size));
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

size_t cNameHash::operator()(std::string_view name) const {
    // Built on the first call, once even if threads race, and shared by all cNameHash objects; a
    // key per object would make copies of a hasher disagree.
    static const sProcessKey key;
    return static_cast<size_t>(SipHash24(key.k0, key.k1, name.data(), name.size()));
}
