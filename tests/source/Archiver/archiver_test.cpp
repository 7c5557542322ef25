// Pack methods: the "Zlib" block format, the pack modes and the unpacking of damaged blocks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "source/Archiver/archiver.h"
#include "sources/win32/memory_stream.h"

namespace {

void Fill(cMemoryStream& stream, const std::string& bytes) {
    stream.SetSize(0);
    stream.Seek(0, kStreamBegin);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

std::string Bytes(cMemoryStream& stream) {
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

std::string Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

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
    uLongf packedSize = compressBound(plain.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
             plain.size());
    packed.resize(packedSize);
    return U32(recordedSize) + packed;
}

TEST(ZlibArchiver, RoundTripsAndWritesTheRecordedSize) {
    cZlibArchiver zlib;
    for (const std::string& plain : {std::string(), std::string("abc"), std::string(100000, 'x')}) {
        cMemoryStream input, packed, unpacked;
        Fill(input, plain);
        ASSERT_TRUE(zlib.Compress(input, packed));
        ASSERT_GE(packed.GetSize(), 4u);
        uint32_t recorded;
        std::memcpy(&recorded, packed.GetBuffer(), 4);
        EXPECT_EQ(recorded, plain.size());
        ASSERT_TRUE(zlib.Decompress(packed, unpacked));
        EXPECT_TRUE(Bytes(unpacked) == plain);
    }
}

TEST(ZlibArchiver, IncompressibleDataFailsQuietly) {
    cZlibArchiver zlib;
    cMemoryStream input, packed;
    Fill(input, Noise(kIncompressible, 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zlib.Compress(input, packed));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ZlibArchiver, DamagedBlocksFailWithALogLine) {
    const std::string plain = "a resource of some bytes, some bytes, some bytes";
    const std::string good = ZlibBlock(plain, static_cast<uint32_t>(plain.size()));
    struct Case {
        const char* what;
        std::string block;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream input, output;
        Fill(input, c.block);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(zlib.Decompress(input, output));
        std::string err = testing::internal::GetCapturedStderr();
        if (c.logged) {
            EXPECT_NE(err.find("zlib uncompression failed"), std::string::npos) << err;
        }
    }
}

TEST(ZlibArchiver, ALargerRecordedSizeKeepsOnlyTheRealBytes) {
    const std::string plain(5000, 'q');
    cMemoryStream input, output;
    Fill(input, ZlibBlock(plain, 9000));
    ASSERT_TRUE(cZlibArchiver().Decompress(input, output));
    EXPECT_EQ(Bytes(output), plain);
}

TEST(ArchiverManager, MethodNamesStartWithRawThenZlib) {
    std::vector<std::string> names;
    cArchiverManager::Instance()->GetMethodNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Zlib"}));
    EXPECT_EQ(cArchiverManager::Instance()->GetDefaultName(), "Zlib");
}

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
        std::string method = "stale";
        ASSERT_TRUE(manager->Pack(input, packed, c.mode, method));
        EXPECT_EQ(method, c.method);
        if (c.method.empty()) {
            EXPECT_TRUE(Bytes(packed) == c.input);
        } else {
            EXPECT_LT(packed.GetSize(), c.input.size());
        }
        ASSERT_TRUE(manager->Unpack(packed, unpacked, method));
        EXPECT_TRUE(Bytes(unpacked) == c.input);
    }
}

TEST(ArchiverManager, UnpackAppendsToANonEmptyOutput) {
    cArchiverManager* manager = cArchiverManager::Instance();
    cMemoryStream input, packed, output;
    Fill(input, std::string(3000, 'k'));
    std::string method;
    ASSERT_TRUE(manager->Pack(input, packed, kPackDefault, method));
    Fill(output, "head:");
    output.Seek(0, kStreamEnd);
    ASSERT_TRUE(manager->Unpack(packed, output, method));
    EXPECT_EQ(Bytes(output), "head:" + std::string(3000, 'k'));
}

TEST(ArchiverManager, UnknownMethodIsLoggedAndFails) {
    cMemoryStream input, output;
    Fill(input, "bytes");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cArchiverManager::Instance()->Unpack(input, output, "Lzma"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("archiver method not found "), std::string::npos) << err;
}

} // namespace
