// Pack methods: the "Zlib" block format, the pack modes and the unpacking of damaged blocks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "source/Archiver/archiver.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/sub_stream.h"
#include "tests/support/peak_memory.h"

namespace {

// Replaces the stream's content and leaves the position at the start, so the next reader sees all
// the bytes. Callers that want to append must seek to the end themselves.
void Fill(cMemoryStream& stream, const std::string& bytes) {
    stream.SetSize(0);
    stream.Seek(0, kStreamBegin);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

// Copies the whole content whatever the position is. A stream without a buffer becomes an empty
// string, as a null pointer must not reach the string constructor.
std::string Bytes(cMemoryStream& stream) {
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

// A block is unpacked from a memory stream's own bytes, or read piece by piece from any other stream (an
// archive entry): each case runs through both.
struct sInput {
    const char* kind;
    // True runs the case through a cSubStream over a larger parent, false through the memory
    // stream itself.
    bool window;
};
const sInput kInputs[] = {{"memory stream", false}, {"window of another stream", true}};

// The block as the input kind: the window covers the block inside a larger parent, which shows any read
// past the block's end. A window longer than its parent's bytes delivers less than it announces.
struct sBlockInput {
    cMemoryStream memory;
    cMemoryStream parent;
    // Declared after the parent it points into, so it is destroyed first. It stays null for the
    // memory kind, and Get() chooses the stream by that.
    std::unique_ptr<cSubStream> window;

    // The default for announced means the block's real size; another value makes the window claim
    // that many bytes whatever the parent holds.
    sBlockInput(const sInput& kind, const std::string& block, uint32_t announced = 0xFFFFFFFFu) {
        if (!kind.window) {
            Fill(memory, block);
            return;
        }
        Fill(parent, "head" + block + "tail-that-must-not-be-read");
        // The window starts at 4, the length of "head", so its position 0 is the block's first
        // byte.
        window.reset(new cSubStream(&parent, 4, announced == 0xFFFFFFFFu ? uint32_t(block.size()) : announced));
    }
    cStream& Get() { return window ? static_cast<cStream&>(*window) : memory; }
};

// Bytes that deflate cannot shrink. The fixed seed gives the same bytes on each run, so a size or
// a failure can be repeated.
std::string Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The size field as a block stores it, lowest byte first: 10 becomes 0A 00 00 00.
std::string U32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Incompressible blocks of this size and more do not fit the room "Zlib" gives them.
const size_t kIncompressible = 4 << 20;

// A "Zlib" block as zlib itself would make it, with any recorded size.
std::string ZlibBlock(const std::string& plain, uint32_t recordedSize) {
    // compress() needs room for the worst case and then sets packedSize to the length it really
    // used, so the string is cut to that before the size field goes in front.
    uLongf packedSize = compressBound(plain.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
             plain.size());
    packed.resize(packedSize);
    return U32(recordedSize) + packed;
}

// The size field must equal the input's length, and both input kinds must give the input back.
// Empty input is a valid block too: it still has its four-byte size field.
TEST(ZlibArchiver, RoundTripsAndWritesTheRecordedSize) {
    cZlibArchiver zlib;
    // The last is larger than one piece of a piecewise read (a megabyte), packed or not.
    for (const std::string& plain : {std::string(), std::string("abc"), std::string(100000, 'x'),
                                     Noise(1200000, 7) + std::string(300000, 'y')}) {
        cMemoryStream input, packed;
        Fill(input, plain);
        ASSERT_TRUE(zlib.Compress(input, packed));
        ASSERT_GE(packed.GetSize(), 4u);
        uint32_t recorded;
        std::memcpy(&recorded, packed.GetBuffer(), 4);
        EXPECT_EQ(recorded, plain.size());
        for (const sInput& kind : kInputs) {
            SCOPED_TRACE(kind.kind);
            // Each kind gets its own copy of the packed bytes, so the position left by one run
            // cannot affect the next.
            sBlockInput block(kind, Bytes(packed));
            cMemoryStream unpacked;
            ASSERT_TRUE(zlib.Decompress(block.Get(), unpacked));
            EXPECT_TRUE(Bytes(unpacked) == plain);
            // Decompress leaves both streams at their start: the output is ready to be read and
            // the input can be unpacked again.
            EXPECT_EQ(unpacked.GetPosition(), 0u);
            EXPECT_EQ(block.Get().GetPosition(), 0u);
        }
    }
}

// Data that does not fit is an ordinary outcome, since the default pack mode falls back to raw on
// it. So Compress returns false and writes nothing to stderr.
TEST(ZlibArchiver, IncompressibleDataFailsQuietly) {
    cZlibArchiver zlib;
    cMemoryStream input, packed;
    Fill(input, Noise(kIncompressible, 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zlib.Compress(input, packed));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Damage must make Decompress return false and leave the output empty, whether the size field, the
// stream or their agreement is wrong.
TEST(ZlibArchiver, DamagedBlocksFailWithALogLine) {
    const std::string plain = "a resource of some bytes, some bytes, some bytes";
    // The truncated case cuts 6 bytes from this block. A zlib stream ends in a 4-byte checksum, so
    // the cut also takes the last 2 bytes of the deflate data.
    const std::string good = ZlibBlock(plain, static_cast<uint32_t>(plain.size()));
    struct Case {
        const char* what;
        std::string block;
        // True demands the log line; false makes no demand on stderr.
        bool logged;
    } cases[] = {
        {"empty", "", false},
        {"shorter than the size field", "\x05\x00", false},
        {"size but no stream", U32(10), true},
        {"recorded size 0xFFFFFFFF", ZlibBlock(plain, 0xFFFFFFFFu), true},
        {"recorded size past zlib's ratio", ZlibBlock(std::string(), 1 << 20), true},
        {"recorded size too small", ZlibBlock(plain, 3), true},
        {"truncated stream", good.substr(0, good.size() - 6), true},
        {"garbage stream", U32(40) + std::string(30, '\x55'), true},
    };
    cZlibArchiver zlib;
    for (const sInput& kind : kInputs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.kind) + ": " + c.what);
            sBlockInput input(kind, c.block);
            cMemoryStream output;
            // Captured anew for each case, so a line logged by an earlier block cannot satisfy
            // this one.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(zlib.Decompress(input.Get(), output));
            std::string err = testing::internal::GetCapturedStderr();
            if (c.logged) {
                EXPECT_NE(err.find("zlib uncompression failed"), std::string::npos) << err;
            }
            EXPECT_EQ(output.GetSize(), 0u);
        }
    }
}

TEST(ZlibArchiver, AStreamDeliveringLessThanItsSizeFails) {
    // The window announces the whole block but its parent ends early: in the header, in the first piece
    // (read with the header) and past it.
    const std::string plain = Noise(1200000, 3);
    // Noise does not shrink, so the block stays above 1200000 bytes and the largest cut below,
    // 1100000, still falls inside it.
    const std::string block = ZlibBlock(plain, static_cast<uint32_t>(plain.size()));
    // 2 bytes end within the 4-byte size field, 1000 within the first megabyte piece, and 1100000
    // lies past that piece's 1048576 bytes.
    for (size_t kept : {size_t(2), size_t(1000), size_t(1100000)}) {
        SCOPED_TRACE(kept);
        cMemoryStream parent, output;
        Fill(parent, "head" + block.substr(0, kept));
        // The window's size comes from the full block while the parent holds only 4 + kept bytes,
        // so reads come up short although the announced size looks right.
        cSubStream window(&parent, 4, static_cast<uint32_t>(block.size()));
        EXPECT_FALSE(cZlibArchiver().Decompress(window, output));
        EXPECT_EQ(output.GetSize(), 0u);
    }
}

// The zlib stream itself is whole here and only the size field is wrong, so its own checksum
// cannot reveal the damage; the unpacked length must be compared with the recorded one.
TEST(ZlibArchiver, AStreamEndingShortOfOrPastItsRecordedSizeIsDamaged) {
    const std::string plain(5000, 'q');
    for (const sInput& kind : kInputs) {
        // The stream yields 5000 bytes: 9000 is never reached, 4999 is passed by a single byte,
        // and 0 must not be taken as "size unknown".
        for (uint32_t recorded : {9000u, 4999u, 0u}) {
            SCOPED_TRACE(std::string(kind.kind) + ", recorded " + std::to_string(recorded));
            sBlockInput input(kind, ZlibBlock(plain, recorded));
            cMemoryStream output;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(cZlibArchiver().Decompress(input.Get(), output));
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("zlib uncompression failed"), std::string::npos) << err;
            EXPECT_EQ(output.GetSize(), 0u);
        }
    }
}

TEST(ZlibArchiver, ARecordedSizeIsBoundedByThePackedSizeAndTakenAtOnce) {
    // A megabyte block claiming a thousand times its size, as zlib's ratio allows, holds a few bytes: the
    // claim is refused once the stream ends. Its room was taken at once but never written, and is let go.
    // A block that really unpacks that far arrives whole in one buffer of its recorded size, never grown.
    const uint32_t packedSize = 1 << 20;
    // The four bytes of the size field are not packed data, so the largest size the ratio allows
    // is (packedSize - 4) * kMaxRatio. The claim sits on that limit, so the ratio check alone does
    // not refuse it.
    const uint32_t claim = packedSize * cZlibArchiver::kMaxRatio - 4 * cZlibArchiver::kMaxRatio;
    std::string small = ZlibBlock("a few bytes", 0);
    // The small block's own size field is dropped for the claim, and zeros after the end of its
    // stream fill the block to exactly packedSize bytes.
    std::string block = U32(claim) + small.substr(4) + std::string(packedSize - small.size(), '\0');
    const std::string plain(64 << 20, 'z');
    const std::string honest = ZlibBlock(plain, static_cast<uint32_t>(plain.size()));
    for (const sInput& kind : kInputs) {
        SCOPED_TRACE(kind.kind);
        {
            sBlockInput input(kind, block);
            cMemoryStream output;
            testing::internal::CaptureStderr();
            // Kept outside the inner scope, so that the measuring object lives only around the
            // Decompress call.
            size_t peak = 0;
            {
                cPeakMemory memory;
                EXPECT_FALSE(cZlibArchiver().Decompress(input.Get(), output));
                peak = memory.GetPeak();
            }
            std::string err = testing::internal::GetCapturedStderr();
            // "a few bytes" is 11 characters long. The count in the message shows that the stream
            // was really unpacked to its end and then compared with the claim.
            EXPECT_NE(err.find("zlib uncompression failed: 11 bytes where"), std::string::npos) << err;
            EXPECT_EQ(output.GetSize(), 0u);
            // Two megabytes are allowed on top of the claimed buffer for working memory.
            EXPECT_LT(peak, size_t(claim) + (2 << 20));
        }
        sBlockInput input(kind, honest);
        cMemoryStream output;
        size_t peak = 0;
        {
            cPeakMemory memory;
            ASSERT_TRUE(cZlibArchiver().Decompress(input.Get(), output));
            peak = memory.GetPeak();
        }
        EXPECT_EQ(output.GetSize(), plain.size());
        // Compared in place, as a copy of 64 MB through Bytes() would serve no purpose.
        EXPECT_TRUE(std::memcmp(output.GetBuffer(), plain.data(), plain.size()) == 0);
        // A buffer grown by copying would hold the old and the new block at the same time and go
        // past this limit.
        EXPECT_LT(peak, plain.size() + (2 << 20));
    }
}

// The raw method has the empty string as its name and comes first in the list, while the default
// is "Zlib".
TEST(ArchiverManager, MethodNamesStartWithRawThenZlib) {
    std::vector<std::string> names;
    cArchiverManager::Instance()->GetMethodNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Zlib"}));
    EXPECT_EQ(cArchiverManager::Instance()->GetDefaultName(), "Zlib");
}

// Default mode takes "Zlib" unless it fails; smallest mode also compares sizes and keeps raw when
// packing gains nothing. That is why 20000 bytes of noise are enough for smallest, while the
// default fallback needs a kIncompressible input.
TEST(ArchiverManager, PackModesChooseTheStoredForm) {
    cArchiverManager* manager = cArchiverManager::Instance();
    const std::string compressible(20000, 'z');
    const std::string noise = Noise(20000, 2);
    struct Case {
        const char* what;
        std::string input;
        int mode;
        std::string method;
    } cases[] = {
        {"default, compressible", compressible, kPackDefault, "Zlib"},
        {"default, incompressible falls back to raw", Noise(kIncompressible, 3), kPackDefault, ""},
        {"smallest, compressible", compressible, kPackSmallest, "Zlib"},
        {"smallest, incompressible stays raw", noise, kPackSmallest, ""},
        {"smallest, empty input keeps raw", "", kPackSmallest, ""},
        {"raw", compressible, kPackRaw, ""},
        {"unknown mode is raw", compressible, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream input, packed, unpacked;
        Fill(input, c.input);
        input.Seek(5 < c.input.size() ? 5 : 0, kStreamBegin); // packing takes the whole input anyway
        // A value no method has, which shows that Pack sets the name even when it stores the bytes
        // raw.
        std::string method = "stale";
        ASSERT_TRUE(manager->Pack(input, packed, c.mode, method));
        EXPECT_EQ(method, c.method);
        // Raw storage adds no header: the packed bytes are the input itself.
        if (c.method.empty()) {
            EXPECT_TRUE(Bytes(packed) == c.input);
        } else {
            EXPECT_LT(packed.GetSize(), c.input.size());
        }
        // Nothing seeks between the two calls, so what Pack leaves behind must be ready for
        // Unpack, together with the method name it gave.
        ASSERT_TRUE(manager->Unpack(packed, unpacked, method));
        EXPECT_TRUE(Bytes(unpacked) == c.input);
    }
}

// Unpacking must keep what the output already holds, so that several entries can be gathered in
// one stream.
TEST(ArchiverManager, UnpackAppendsToANonEmptyOutput) {
    cArchiverManager* manager = cArchiverManager::Instance();
    cMemoryStream input, packed, output;
    Fill(input, std::string(3000, 'k'));
    std::string method;
    ASSERT_TRUE(manager->Pack(input, packed, kPackDefault, method));
    Fill(output, "head:");
    // Fill leaves the position at the start; the unpacked bytes are wanted after the five bytes of
    // "head:".
    output.Seek(0, kStreamEnd);
    ASSERT_TRUE(manager->Unpack(packed, output, method));
    EXPECT_EQ(Bytes(output), "head:" + std::string(3000, 'k'));
}

TEST(ArchiverManager, TheUnpackedSizeIsToldWithoutUnpacking) {
    // A recorded size zlib could never reach is still what the block claims: the caller refuses it before
    // the unpacking would.
    const struct {
        const char* what;
        std::string block;
        const char* method;
        // The expected return value. When it is false, the size is not looked at.
        bool told;
        uint32_t size;
    } cases[] = {
        {"raw", "<a/>", "", true, 4},
        {"empty raw", "", "", true, 0},
        {"zlib", ZlibBlock(std::string(70000, 'z'), 70000), "Zlib", true, 70000},
        {"zlib claiming more", ZlibBlock("abc", 0xFFFFFFF0u), "Zlib", true, 0xFFFFFFF0u},
        {"zlib shorter than its header", "abc", "Zlib", false, 0},
        {"unknown method", "bytes", "Lzma", false, 0},
    };
    for (const auto& c : cases) {
        for (const sInput& kind : kInputs) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.kind);
            sBlockInput block(kind, c.block);
            // Starting at 2 shows that the answer covers the whole stream and not the rest of it:
            // raw "<a/>" is told as 4, not 2.
            block.Get().Seek(2, kStreamBegin);
            // No case expects 12345, so a size left unset would show.
            uint32_t size = 12345;
            EXPECT_EQ(cArchiverManager::Instance()->GetUnpackedSize(block.Get(), c.method, size), c.told);
            if (c.told) {
                EXPECT_EQ(size, c.size);
            }
            // A seek past the end stops at the end, so for the empty block the position is 0
            // rather than 2.
            EXPECT_EQ(block.Get().GetPosition(), std::min<uint32_t>(2, uint32_t(c.block.size())))
                << "the stream stays where it was";
        }
    }
}

// A name without an archiver fails with a log line; the bytes are not passed on as if they were
// raw.
TEST(ArchiverManager, UnknownMethodIsLoggedAndFails) {
    cMemoryStream input, output;
    Fill(input, "bytes");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cArchiverManager::Instance()->Unpack(input, output, "Lzma"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("archiver method not found "), std::string::npos) << err;
}

} // namespace
