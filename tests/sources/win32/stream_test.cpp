/*
 * Checks the stream classes behind the common cStream interface: a growing memory buffer, a file,
 * and a fixed window onto a parent stream. Reads, writes and copies report the bytes they really
 * moved, so a short count, not an exception, tells of the end or of a refusal. CopyFrom moves
 * bytes between any two kinds, while ReadString and WriteString put a 32-bit count, low byte
 * first, before the text. Many tests fill a memory stream with WriteAndRewind and compare it
 * through Contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/files.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/sub_stream.h"
#include "tests/support/temp_folder.h"

namespace {

// Rewinds after writing because reads and writes share one position; without it the next read
// would start at the end.
void WriteAndRewind(cMemoryStream& stream, const std::string& bytes) {
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

// Gives the whole buffer whatever the position. The explicit length keeps zero bytes, and a null
// buffer is replaced by an empty text.
std::string Contents(cMemoryStream& stream) {
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

// A source that announces more bytes than it delivers (a file cut short under the reader).
class cShortSource : public cStream {
public:
    cShortSource(uint32_t announced, std::string bytes) : m_announced(announced), m_bytes(std::move(bytes)) {}
    uint32_t GetSize() override { return m_announced; }
    void SetSize(uint32_t) override {}
    // The position never passes the end of m_bytes, here or in Seek, so the subtraction cannot
    // wrap; once all is delivered the count is 0.
    uint32_t Read(void* buffer, uint32_t n) override {
        uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return count;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // Only kStreamBegin moves the position; with another origin the call just reports it.
    uint32_t Seek(int32_t offset, int origin) override {
        if (origin == kStreamBegin)
            m_position = std::min<uint32_t>(offset, static_cast<uint32_t>(m_bytes.size()));
        return m_position;
    }

private:
    uint32_t m_announced;
    std::string m_bytes;
    uint32_t m_position = 0;
};

// The result is the origin's base plus the offset, held within 0 to 10: from the end, -3 gives 7,
// and from 5, -20 gives 0. 5 + 0x7FFFFFFF does not fit a signed 32-bit sum, so that row fails if
// the addition is done in one. The last row uses the smallest 32-bit value, written as a
// subtraction because 0x80000000 is not an int.
TEST(MemoryStream, SeekClampsToTheBuffer) {
    struct Case {
        uint32_t start;
        int32_t offset;
        int origin;
        uint32_t expected;
    } cases[] = {
        {0, 0, kStreamEnd, 10},
        {0, -3, kStreamEnd, 7},
        {5, -20, kStreamCurrent, 0},
        {0, 50, kStreamBegin, 10},
        {0, -1, kStreamBegin, 0},
        {5, 3, kStreamCurrent, 8},
        {5, 1, kStreamEnd, 10},
        {5, 0x7FFFFFFF, kStreamCurrent, 10},
        {7, 2, 9, 7}, // unknown origin only clamps
        {4, -0x7FFFFFFF - 1, kStreamEnd, 0},
    };
    for (const Case& c : cases) {
        cMemoryStream stream;
        WriteAndRewind(stream, "0123456789");
        stream.Seek(c.start, kStreamBegin);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected)
            << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(stream.IsEof(), c.expected == 10);
    }
}

TEST(MemoryStream, ReadWriteAndGrowth) {
    cMemoryStream stream;
    WriteAndRewind(stream, "0123456789");
    stream.Seek(8, kStreamBegin);
    // Starting at 8 of 10, two bytes overwrite "89" and two extend the stream, so it grows by 2
    // and not by 4.
    EXPECT_EQ(stream.Write("abcd", 4), 4u);
    EXPECT_EQ(stream.GetSize(), 12u);
    EXPECT_EQ(Contents(stream), "01234567abcd");
    stream.Seek(10, kStreamBegin);
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 2u);
    EXPECT_EQ(stream.Read(buffer, 8), 0u);

    // Growing by SetSize zero-fills; shrinking pulls the position in.
    stream.SetSize(16);
    // The length is given because the literal contains zeros, at which a plain conversion would
    // stop.
    EXPECT_EQ(Contents(stream), std::string("01234567abcd\0\0\0\0", 16));
    stream.SetSize(3);
    EXPECT_EQ(stream.GetPosition(), 3u);
    EXPECT_TRUE(stream.IsEof());
}

TEST(MemoryStream, SizingForOverwriteKeepsTheBytesBeforeAndHandsOutTheBuffer) {
    cMemoryStream stream;
    WriteAndRewind(stream, "0123");
    // Only the first four bytes are kept for certain; the caller must fill the rest through the
    // returned pointer, as the copy below does.
    char* buffer = stream.SetSizeForOverwrite(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer, stream.GetBuffer());
    EXPECT_EQ(stream.GetSize(), 10u);
    std::memcpy(buffer + 4, "456789", 6);
    EXPECT_EQ(Contents(stream), "0123456789");
    // Shrinking pulls the position in, as SetSize does.
    stream.Seek(9, kStreamBegin);
    stream.SetSizeForOverwrite(2);
    EXPECT_EQ(stream.GetPosition(), 2u);
    EXPECT_EQ(Contents(stream), "01");
}

TEST(MemoryStream, SmallWritesGrowGeometrically) {
    cMemoryStream stream;
    const char* lastBuffer = nullptr;
    int moves = 0;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(stream.Write("x", 1), 1u);
        // A changed address counts as a reallocation, the first allocation included since
        // lastBuffer starts null. Doubling from 64 passes 100000 after 11 steps (131072), about 12
        // moves, so the limit of 20 leaves room while growth by small fixed steps could exceed it.
        if (stream.GetBuffer() != lastBuffer) {
            ++moves;
            lastBuffer = stream.GetBuffer();
        }
    }
    EXPECT_EQ(stream.GetSize(), 100000u);
    EXPECT_LE(moves, 20); // doubling: about log2(100000 / 64) + 1 reallocations
}

TEST(MemoryStream, ReadAllHandsOverTheBuffer) {
    cMemoryStream stream;
    WriteAndRewind(stream, "hello");
    stream.Seek(3, kStreamBegin);
    // ReadAll takes everything, not just what follows position 3. The caller owns the array and
    // must release it with delete[], which this unique_ptr does; its length has to be known
    // beforehand, as the stream's size is 0 afterwards.
    std::unique_ptr<char[]> bytes(stream.ReadAll());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes.get(), 5), "hello");
    EXPECT_EQ(stream.GetSize(), 0u);
    // The stream is usable again: nothing is read from the handed-over memory.
    EXPECT_EQ(stream.GetPosition(), 0u);
    char c;
    EXPECT_EQ(stream.Read(&c, 1), 0u);
    EXPECT_EQ(stream.Write("ab", 2), 2u);
    EXPECT_EQ(Contents(stream), "ab");
}

TEST(MemoryStream, CopyFromGrowsOnlyByWhatArrived) {
    // Overwriting inside the stream does not grow it.
    cMemoryStream target;
    WriteAndRewind(target, "0123456789");
    cMemoryStream source;
    WriteAndRewind(source, "ABCDEF");
    source.Seek(1, kStreamBegin);
    target.Seek(2, kStreamBegin);
    // The copy starts at both current positions: "BCD" from 1 lands on 2 to 4, leaving the target
    // at 5 and its size at 10.
    EXPECT_EQ(target.CopyFrom(source, 3), 3u);
    EXPECT_EQ(Contents(target), "01BCD56789");
    EXPECT_EQ(target.GetPosition(), 5u);

    // The whole source, from its start, whatever its position.
    target.Seek(8, kStreamBegin);
    // kWhole rewinds the source first. Six bytes written at 8 overwrite two and append four,
    // making 14.
    EXPECT_EQ(target.CopyFrom(source, cStream::kWhole), 6u);
    EXPECT_EQ(Contents(target), "01BCD567ABCDEF");

    // More than the source has left: only what is there.
    source.Seek(4, kStreamBegin);
    target.Seek(0, kStreamEnd);
    EXPECT_EQ(target.CopyFrom(source, 100), 2u);
    EXPECT_EQ(Contents(target), "01BCD567ABCDEFEF");

    // A source that delivers less than it announced leaves no unwritten bytes behind.
    cMemoryStream fresh;
    // Announces 1000 bytes and delivers 3; a target sized from the announcement must be cut back
    // to what arrived.
    cShortSource liar(1000, "xyz");
    EXPECT_EQ(fresh.CopyFrom(liar, cStream::kWhole), 3u);
    EXPECT_EQ(fresh.GetSize(), 3u);
    EXPECT_EQ(Contents(fresh), "xyz");
    // The constructor also copies from the start: the source was left at its end by the copy
    // above.
    cMemoryStream loaded(liar);
    EXPECT_EQ(Contents(loaded), "xyz");
    // Copying a stream into itself is refused with 0.
    EXPECT_EQ(fresh.CopyFrom(fresh, 2), 0u);
}

TEST(SubStream, WindowOfTheParent) {
    cMemoryStream parent;
    std::string bytes(110, '\0');
    // Each byte holds its own index, so a value read through a window tells which parent offset it
    // came from.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    WriteAndRewind(parent, bytes);

    // The window claims 20 bytes from 100, but the parent ends at 110, so only 10 can be read.
    cSubStream window(&parent, 100, 20);
    char buffer[32];
    EXPECT_EQ(window.Read(buffer, 20), 10u);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(buffer[9], 109);
    EXPECT_EQ(window.GetPosition(), 10u);
    EXPECT_EQ(window.Read(buffer, 20), 0u); // the parent has no more: nothing read from elsewhere

    // Covers the parent's bytes 10 to 14. Position 3 is therefore byte 13, with two left to read.
    // The window above has already moved the parent, so each window has to place the parent for
    // itself before reading.
    cSubStream middle(&parent, 10, 5);
    EXPECT_EQ(middle.Seek(3, kStreamBegin), 3u);
    EXPECT_EQ(middle.Read(buffer, 20), 2u);
    EXPECT_EQ(buffer[0], 13);
    EXPECT_TRUE(middle.IsEof());
    EXPECT_EQ(middle.Seek(-10, kStreamCurrent), 0u);
    EXPECT_EQ(middle.Seek(40, kStreamBegin), 5u);
    // A window neither writes nor changes its size, so the parent's bytes stay as they are.
    EXPECT_EQ(middle.Write("x", 1), 0u);
    middle.SetSize(100);
    EXPECT_EQ(middle.GetSize(), 5u);

    cSubStream beyond(&parent, 200, 10);
    EXPECT_EQ(beyond.Read(buffer, 10), 0u);

    cMemoryStream copy;
    // The window stands at its end here; kWhole still copies all five bytes.
    EXPECT_EQ(copy.CopyFrom(middle, cStream::kWhole), 5u);
    EXPECT_EQ(Contents(copy), bytes.substr(10, 5));
}

TEST(FileStream, MissingFileLogsAndBehavesEmpty) {
    cTempFolder tmp;
    std::string path = tmp / "missing.bin";
    // The constructor logs the failure itself, so the capture must surround it.
    testing::internal::CaptureStderr();
    cFileStream stream(path, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Could not open file: " + path + ": No such file or directory (error 2)\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(stream.IsOpen());
    char buffer[4];
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.Write("ab", 2), 0u);
    EXPECT_EQ(stream.Seek(10, kStreamBegin), 0u);
    // A stream that failed to open never reports its end here, so a reading loop should look at
    // IsOpen or the returned count as well.
    EXPECT_FALSE(stream.IsEof());
}

TEST(FileStream, WritesReadsAndTruncates) {
    cTempFolder tmp;
    std::string path = tmp / "data.bin";
    {
        cFileStream stream(path, platform::kCreateAlways, platform::kAccessRead | platform::kAccessWrite,
                           platform::kShareRead);
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.Write("0123456789", 10), 10u);
        EXPECT_EQ(stream.GetSize(), 10u);
        // Written through at once: another reader sees the bytes before the stream closes.
        EXPECT_EQ(cTempFolder::ReadFile(path), "0123456789");
        // The position was 10 after the write; cutting the file to 4 pulls it in.
        stream.SetSize(4);
        EXPECT_EQ(stream.GetPosition(), 4u);
        EXPECT_EQ(stream.Seek(20, kStreamBegin), 20u); // beyond the end is allowed for files
        // Position 20 lies past the size of 4; the difference is held at 0 and must not wrap to a
        // huge unsigned number.
        EXPECT_EQ(stream.GetBytesLeft(), 0u);
        // Reads from the start although the position is 20. Unlike the memory stream, the file
        // keeps its bytes: it still has 4 when opened again below.
        std::unique_ptr<char[]> all(stream.ReadAll());
        EXPECT_EQ(std::string(all.get(), 4), "0123");
        EXPECT_FALSE(stream.IsEof());
    }
    cFileStream again(path, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    EXPECT_EQ(again.GetSize(), 4u);
}

TEST(FileStream, CopiesInChunks) {
    cTempFolder tmp;
    std::string bytes(0x280000 + 7, '\0'); // two and a half chunks
    // i * 7 alone repeats every 256 bytes, which would make all full chunks alike. The i / 251
    // term shifts the pattern, so a chunk repeated or out of order is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    cMemoryStream source;
    WriteAndRewind(source, bytes);
    {
        // The inner scope closes the file before it is read back and opened again.
        cFileStream file(tmp / "copy.bin", platform::kCreateAlways, platform::kAccessWrite, 0);
        EXPECT_EQ(file.CopyFrom(source, cStream::kWhole), bytes.size());
    }
    EXPECT_EQ(cTempFolder::ReadFile(tmp / "copy.bin"), bytes);

    cFileStream file(tmp / "copy.bin", platform::kOpenExisting, platform::kAccessRead, 0);
    file.Seek(5, kStreamBegin);
    cMemoryStream back;
    EXPECT_EQ(back.CopyFrom(file, 10), 10u);
    EXPECT_EQ(Contents(back), bytes.substr(5, 10));
    // The copy above left the file at 15, yet the new stream receives it from the first byte.
    cMemoryStream whole(file);
    EXPECT_EQ(Contents(whole), bytes);
}

TEST(FileStream, CopyStopsWhenTheTargetTakesNothing) {
    cTempFolder tmp;
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "ro", "abc"));
    cFileStream readOnly(tmp / "ro", platform::kOpenExisting, platform::kAccessRead, 0);
    cMemoryStream source;
    WriteAndRewind(source, std::string(100, 'x'));
    // Writes to a file opened for reading return 0. The copy must take that as the end; going on
    // until all 100 bytes were taken would never finish.
    EXPECT_EQ(readOnly.CopyFrom(source, cStream::kWhole), 0u);
    EXPECT_EQ(cTempFolder::ReadFile(tmp / "ro"), "abc");
}

// ReadString over every kind of stream: counts are accepted only when the bytes are there.
struct StringCase {
    const char* name;
    std::string bytes;
    bool ok;
    std::string text; // the string after the call ("keep" when it must be unchanged)
    // The text's length on success and 0 for a refused count; when the count itself is cut short,
    // the bytes that were read, 2 for the two-byte file.
    uint32_t returned;
};

class ReadStringTable : public ::testing::TestWithParam<StringCase> {};

// Lowest byte first: Le(3) is 03 00 00 00.
std::string Le(uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

TEST_P(ReadStringTable, MemoryFileAndWindow) {
    const StringCase& c = GetParam();
    cTempFolder tmp;
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "s.bin", c.bytes));
    cFileStream file(tmp / "s.bin", platform::kOpenExisting, platform::kAccessRead, 0);
    cMemoryStream memory;
    // The bytes around the window catch reads that leave it. For the two-byte file, a read past
    // the window would find "##" and complete the four-byte count.
    WriteAndRewind(memory, "##" + c.bytes + "##");
    cSubStream window(&memory, 2, static_cast<uint32_t>(c.bytes.size()));
    cMemoryStream plain;
    WriteAndRewind(plain, c.bytes);
    cStream* streams[] = {&plain, &file, &window};
    for (cStream* stream : streams) {
        std::string text = "keep";
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails.
        bool ok = !c.ok;
        testing::internal::CaptureStderr();
        uint32_t returned = ReadString(*stream, text, &ok);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(returned, c.returned);
        // An error is logged exactly when the call fails; the capture is renewed for each stream
        // so that one cannot answer for another.
        EXPECT_EQ(err.find("Error:") != std::string::npos, !c.ok) << err;
    }
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStringTable,
    ::testing::Values(StringCase{"plain", Le(3) + "abc", true, "abc", 3},
                      StringCase{"empty", Le(0), true, "", 0},
                      StringCase{"followed_by_more", Le(2) + "abXYZ", true, "ab", 2},
                      StringCase{"count_all_ones", Le(0xFFFFFFFFu) + "abc", false, "keep", 0},
                      StringCase{"count_past_end", Le(10) + "abc", false, "keep", 0},
                      StringCase{"two_byte_file", std::string("\x05\x00", 2), false, "keep", 2},
                      StringCase{"nothing", "", false, "keep", 0}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

TEST(WriteString, CountThenBytes) {
    cMemoryStream stream;
    // The result is not the total written: an empty string gives the 4 bytes of its count, while
    // the three-byte text below gives 3, leaving its count out.
    EXPECT_EQ(WriteString(stream, ""), 4u);
    EXPECT_EQ(Contents(stream), std::string(4, '\0'));
    EXPECT_EQ(WriteString(stream, std::string("a\0b", 3)), 3u);
    EXPECT_EQ(Contents(stream), std::string(4, '\0') + Le(3) + std::string("a\0b", 3));
    stream.Seek(0, kStreamBegin);
    std::string a, b;
    // Reading both back in order shows that each call consumes exactly its own record, 4 bytes and
    // then 7, and that a zero inside the text does not end it.
    ReadString(stream, a);
    ReadString(stream, b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, std::string("a\0b", 3));
}

} // namespace
