#include "source/name_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/colliding_names.h"

namespace {

// The reference implementation's vectors: key 00..0f, message 00, 01, ... of each length. Lengths on both
// sides of a whole word reach the tail's every form.
TEST(NameHash, SipHashGivesTheReferenceValues) {
    const struct {
        size_t length;
        uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ull},  {1, 0x74f839c593dc67fdull}, {7, 0xab0200f58b01d137ull},
        {8, 0x93f5f5799a932462ull},  {9, 0x9e0082df0ba9e4b0ull}, {15, 0xa129ca6149be45e5ull},
        {16, 0x3f2acc7f57c29bdbull},
    };
    unsigned char message[16];
    for (size_t i = 0; i < sizeof message; ++i)
        message[i] = static_cast<unsigned char>(i);
    for (const auto& c : cases)
        EXPECT_EQ(SipHash24(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, message, c.length), c.hash)
            << c.length;
}

// A table keyed by names spreads them over its buckets whatever the names: names that std::hash sends to
// one bucket of the table they fill, and ordinary ones, each leave no bucket holding more than a few. A
// lookup compares a name with each name of its bucket, so the fullest bucket bounds the work of one.
TEST(NameHash, NamesChosenToCollideInStdHashSpreadOverATablesBuckets) {
    const size_t count = 2000;
    // The bucket count a set of this many names ends with, whose modulus the crafted names aim at.
    size_t buckets = 0;
    {
        std::unordered_set<std::string> plain;
        for (const std::string& name : test::OrdinaryNames(count))
            plain.insert(name);
        buckets = plain.bucket_count();
    }
    std::vector<std::string> crafted;
    for (test::cNameMaker maker; crafted.size() < count; maker.Next())
        if (std::hash<std::string>()(maker.Name()) % buckets == 0)
            crafted.push_back(maker.Name());
    {
        // With std::hash they all share one bucket.
        std::unordered_set<std::string> plain;
        for (const std::string& name : crafted)
            plain.insert(name);
        ASSERT_EQ(plain.bucket_count(), buckets);
        EXPECT_EQ(plain.bucket_size(plain.bucket(crafted.front())), count);
    }
    const struct {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"ordinary names", test::OrdinaryNames(count)},
        {"names in one bucket of std::hash", crafted},
    };
    for (const auto& c : cases) {
        cNameSet names;
        for (const std::string& name : c.names)
            names.insert(name);
        ASSERT_EQ(names.size(), count) << c.what;
        size_t fullest = 0;
        for (size_t bucket = 0; bucket < names.bucket_count(); ++bucket)
            fullest = std::max(fullest, names.bucket_size(bucket));
        EXPECT_LE(fullest, 12u) << c.what;
    }
}

} // namespace
