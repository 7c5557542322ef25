// labels: threads
// Archive entries read from several threads at once, and finds racing releases of the same resources.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "source/resource/archive_slice.h"
#include "source/resource/data_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace {

// Packs eight small files into one raw archive before each test. Both fixture tests then read that
// archive from several threads.
class ResourceThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        manager = cResourceManager::Create();
        ASSERT_EQ(mkdir((folder / "g").c_str(), 0700), 0);
        for (int i = 0; i < kEntries; ++i)
            ASSERT_TRUE(cTempFolder::WriteFile(folder / ("g/e" + std::to_string(i)), Content(i)));
        cResourceGroup source(folder / "g");
        cFileStream out(folder / "archive", 0, 6, 0);
        ASSERT_TRUE(source.SaveArchive(out, kPackRaw));
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // Length and letter both depend on i: entry 0 is 3000 times 'a', entry 7 is 3049 times 'h'.
    // Bytes taken from a neighbouring entry therefore never compare equal.
    static std::string Content(int i) { return std::string(3000 + i * 7, static_cast<char>('a' + i)); }

    static const int kEntries = 8;
    cTempFolder folder;
    cResourceManager* manager = nullptr;
};

TEST_F(ResourceThreadsTest, SlicesOfOneArchiveReadInParallel) {
    cResourceGroup group(folder / "archive");
    ASSERT_EQ(group.GetResources().size(), size_t(kEntries));
    std::vector<std::thread> threads;
    // One slot per thread, so the counts need no lock. They are read only after every thread has
    // been joined.
    std::vector<int> bad(kEntries, 0);
    for (int t = 0; t < kEntries; ++t) {
        // t is captured by value because the loop changes it while the threads run. Everything
        // else is shared by reference and outlives them thanks to the joins below.
        threads.emplace_back([&, t] {
            cStream& slice = *group.GetResources()[t]->GetFile().GetStream();
            std::string expected = Content(t);
            std::string got(expected.size(), '\0');
            for (int round = 0; round < 200; ++round) {
                slice.Seek(0, kStreamBegin);
                uint32_t done = 0;
                while (done < got.size()) {
                    // Small pieces give the threads many chances to interleave: 3000 bytes take 30
                    // reads of 97 and one of 90. That last read still asks for 97, so it relies on
                    // the slice stopping at its own end.
                    uint32_t n = slice.Read(&got[done], 97);
                    // A slice that ends early leaves the loop here and is counted as bad, instead
                    // of looping forever.
                    if (n == 0)
                        break;
                    done += n;
                }
                if (done != got.size() || got != expected)
                    ++bad[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kEntries; ++t)
        EXPECT_EQ(bad[t], 0) << t;
}

TEST_F(ResourceThreadsTest, FindsAndReleasesFromTwoThreadsKeepCountsRight) {
    manager->GetGroup(folder / "archive");
    auto work = [] {
        for (int round = 0; round < 300; ++round) {
            for (int i = 0; i < kEntries; ++i) {
                // The handle dies at the end of each pass, so both threads keep raising and
                // dropping the count of the same eight resources.
                cResourceRef<cDataResource> handle("e" + std::to_string(i));
                if (!handle || handle->GetStream().GetSize() != Content(i).size())
                    ADD_FAILURE() << "entry " << i << " round " << round;
            }
        }
    };
    std::thread loading(work);
    work();
    loading.join();
    for (int i = 0; i < kEntries; ++i) {
        cDataResource* resource = manager->Find<cDataResource>("e" + std::to_string(i));
        ASSERT_NE(resource, nullptr);
        // With all handles gone, Find holds the only reference. A lost or doubled count from the
        // threads would show here as a number other than 1.
        EXPECT_EQ(resource->GetRefCount(), 1);
        EXPECT_EQ(ReleaseResource(resource), 0);
        EXPECT_EQ(resource->GetStream().GetSize(), 0u);
    }
}

// A slice over a stream that is not a disk file falls back to locked seek-and-read.
TEST(ArchiveSlice, OverAMemoryStreamReadsItsWindowOnly) {
    cMemoryStream parent;
    parent.Write("0123456789", 10);
    cCriticalSection lock;
    // The window starts at offset 3 and is 4 bytes long, hence "3456". The parent was left at its
    // end by Write, so the slice has to seek for itself.
    cArchiveSlice slice(&parent, 3, 4, &lock);
    char buffer[8] = {};
    EXPECT_EQ(slice.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(slice.Read(buffer, 8), 0u);
    EXPECT_EQ(slice.Write("x", 1), 0u);
    EXPECT_EQ(slice.GetSize(), 4u);
}

} // namespace
