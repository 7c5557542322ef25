// labels: threads
#include "source/random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The first values of the classic C runtime generator after seeding with 1.
const int kSeedOneSequence[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

TEST(Random, SeedOneGivesTheRuntimeSequence) {
    RandomSeedWith(1);
    for (int expected : kSeedOneSequence)
        EXPECT_EQ(Random(), expected);
}

TEST(Random, SameSeedSameSequence) {
    for (uint32_t seed : {0u, 7u, 1234567u, 0xFFFFFFFFu}) {
        RandomSeedWith(seed);
        std::vector<int> first(200);
        for (int& v : first)
            v = Random();
        RandomSeedWith(seed);
        for (int v : first)
            EXPECT_EQ(Random(), v) << seed;
    }
}

TEST(Random, ValuesStayWithinFifteenBitsAndReachBothEnds) {
    RandomSeedWith(99);
    int lowest = 1 << 30, highest = -1;
    // The generator's low 16 bits of state cycle every 65536 draws: this covers every output many
    // times over.
    for (int i = 0; i < 300000; ++i) {
        const int v = Random();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

TEST(Random, FloatAndRangeFollowTheRawValue) {
    RandomSeedWith(1);
    EXPECT_EQ(RandomFloat(), static_cast<float>(41 / 32767.0));
    EXPECT_EQ(RandomRange(2.0f, 4.0f), 2.0f + 2.0f * static_cast<float>(18467 / 32767.0));
    for (int i = 0; i < 1000; ++i) {
        const float f = RandomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const float r = RandomRange(-3.0f, 5.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LE(r, 5.0f);
    }
}

TEST(Random, EmptyOrReversedRangesDoNotDraw) {
    RandomSeedWith(1);
    EXPECT_EQ(RandomRange(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(RandomRange(5.0f, 1.0f), 5.0f);
    EXPECT_EQ(RandomIndex(0), 0);
    EXPECT_EQ(RandomIndex(-4), 0);
    // Nothing above drew a number: the sequence starts at its first value.
    EXPECT_EQ(RandomIndex(10), kSeedOneSequence[0] % 10);
    EXPECT_EQ(Random(), kSeedOneSequence[1]);
}

TEST(Random, TimeSeedDrawsValidValues) {
    RandomSeed();
    const int v = Random();
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
}

TEST(Random, ConcurrentDrawsShareOneSequenceWithoutLoss) {
    const int threads = 4, perThread = 5000;
    RandomSeedWith(4242);
    std::vector<int> expected(threads * perThread);
    for (int& v : expected)
        v = Random();

    RandomSeedWith(4242);
    std::vector<std::vector<int>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&drawn, t] {
            drawn[t].reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                drawn[t].push_back(Random());
        });
    for (std::thread& w : workers)
        w.join();

    // Every step of the generator was handed out exactly once: the same values, in some order.
    std::vector<int> all;
    for (const auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

} // namespace
