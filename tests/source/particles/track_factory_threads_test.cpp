// labels: threads
// Emitters read on several threads at once (the loading thread and the main thread both load effects): the
// first of them creates the one track factory, and every read makes its own tracks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "source/particles/track_factory.h"
#include "tests/source/particles/particle_fixtures.h"

using namespace particle_fixtures;

namespace {

TEST(TrackFactoryThreads, FirstUsesOnSeveralThreadsShareOneFactory) {
    SingletoneBase::DestroyAll();
    ASSERT_EQ(cTrackFactory::Peek(), nullptr);
    cByteBuilder bytes;
    Emitter(bytes, {sTrackSpec{kPropScale, kKindRange, 0, {{0, 1}, {0, 2}}}},
            {sTrackSpec{kPropColor, kKindParticleCurve, 1, {{0, 1, 1, 1, 1}}}});
    std::atomic<bool> go{false};
    std::atomic<int> read{0};
    std::vector<const cTrackFactory*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = cTrackFactory::Instance();
            for (int n = 0; n < 20; ++n) {
                cMemoryStream stream;
                Fill(stream, bytes.Bytes());
                cEmitterData data;
                if (data.ReadTracks(stream) && data.emitterTracks.size() == 1)
                    ++read;
            }
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (const cTrackFactory* factory : seen)
        EXPECT_EQ(factory, seen[0]);
    EXPECT_EQ(read.load(), 8 * 20);
    SingletoneBase::DestroyAll();
}

} // namespace
