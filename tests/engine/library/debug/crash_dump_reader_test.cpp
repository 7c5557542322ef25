// The dump file written by the crash handler reads back whole, and damaged files are refused without
// reading past their end.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/library/debug/crash_dump_reader.h"
#include "platform/crash.h"
#include "platform/crash_dump_format.h"
#include "tests/support/test_support.h"

namespace {

namespace format = platform::crash_dump;

// The dump's first frame points four bytes into this function. It is noinline so that it keeps
// code of its own, and extern "C" so that its symbol carries no C++ mangling. The constant below
// counts three lines back from itself to the line of this signature, so a line added between the
// two shifts the range the line number test accepts.
extern "C" __attribute__((noinline)) int KnownFunctionForTheDump(int value) {
    return value * 3 + 1;
}
const int kKnownFunctionLine = __LINE__ - 3;

class CrashDumpReader : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/zt_dump_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/crash_log_20261214-101010.dmp";

        // A context as the handler would fill it, with this program as the one module.
        m_context = std::make_unique<platform::CrashContext>();
        platform::CrashContext& c = *m_context;
        c.kind = platform::eCrashKind::Signal;
        c.signal = 11;
        c.code = 1;
        c.faultAddress = 0x10;
        c.name = "EXCEPTION_ACCESS_VIOLATION";
        std::strcpy(c.detail, "detail text");
        c.processId = 77;
        c.threadId = 78;
        c.unixTime = 1797243010; // 2026-12-14 10:10:10 UTC
        c.utcOffsetSeconds = 0;
        std::strcpy(c.registers[0].name, "RAX");
        c.registers[0].value = 0x1234;
        c.registers[0].digits = 16;
        std::strcpy(c.registers[1].name, "CS");
        c.registers[1].value = 0x33;
        c.registers[1].digits = 4;
        c.registerCount = 2;
        ASSERT_TRUE(platform::ReadLoadedModules(0, c.modules, platform::kCrashMaxModules, &c.moduleCount));
        uint64_t function = uint64_t(reinterpret_cast<uintptr_t>(&KnownFunctionForTheDump));
        // Four bytes past the entry, which is where the "+0004 byte(s)" in the expected report
        // lines comes from.
        c.frames[0] = function + 4;
        c.frames[1] = 0x10; // in no module
        c.frameCount = 2;
        for (size_t i = 0; i < sizeof m_stack; ++i)
            m_stack[i] = uint8_t(i);
        c.stackLow = uint64_t(reinterpret_cast<uintptr_t>(m_stack));
        c.stackHigh = c.stackLow + sizeof m_stack;
        // Only 64 bytes above the low end, less than the 128-byte red zone of the x86-64 System V
        // ABI. The saved range would start below the mapping, so the expected start is stackLow
        // itself.
        c.stackPointer = c.stackLow + 64;
        c.programPath = "/path/of/program";
        ASSERT_TRUE(platform::WriteCrashDump(m_path.c_str(), c));
        // The finished file is also kept in memory, so that tests can cut, extend or damage copies
        // of it without writing to disk.
        std::ifstream file(m_path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::string text = bytes.str();
        m_bytes.assign(text.begin(), text.end());
    }

    // rmdir removes only an empty folder, so every file a test may create needs its own unlink
    // here. Unlinking one that was never made just fails, and the result is ignored.
    void TearDown() override {
        unlink(m_path.c_str());
        unlink((m_folder + "/big.dmp").c_str());
        unlink((m_folder + "/stripped").c_str());
        rmdir(m_folder.c_str());
    }

    // Offset of the record with the tag (its header), or 0.
    size_t FindRecord(const std::vector<uint8_t>& bytes, uint32_t wanted) const {
        // Records start after the eight bytes of magic and version. That also leaves 0 free to
        // mean "not found".
        size_t at = 8;
        while (at + 8 <= bytes.size()) {
            // Records are not padded, so a header can sit at an odd offset; memcpy reads it
            // without needing alignment.
            uint32_t tag, length;
            std::memcpy(&tag, &bytes[at], 4);
            std::memcpy(&length, &bytes[at + 4], 4);
            if (tag == wanted)
                return at;
            // The length counts the payload alone: a record with 3 bytes of payload takes 8 + 3 =
            // 11 bytes. It is taken at its word, so search intact bytes and damage them
            // afterwards.
            at += 8 + length;
        }
        return 0;
    }

    // Writes in the machine's own byte order and checks no bounds; the caller makes sure that at +
    // 4 lies within the bytes.
    static void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        std::memcpy(&bytes[at], &value, 4);
    }

    bool Read(const std::vector<uint8_t>& bytes, sCrashDump* dump) {
        return ReadCrashDump(bytes.data(), bytes.size(), dump);
    }

    std::string m_folder;
    std::string m_path;
    // Kept after SetUp so that tests can compare the dump with its source, or change the context
    // and write the file again.
    std::unique_ptr<platform::CrashContext> m_context;
    // Stands in for the crashed thread's stack. The context holds only its address, so it has to
    // live as long as the context may be written.
    alignas(8) uint8_t m_stack[512];
    // The file as SetUp wrote it; a test that rewrites m_path does not change these bytes.
    std::vector<uint8_t> m_bytes;
};

TEST_F(CrashDumpReader, ReadsBackWhatTheHandlerWrites) {
    sCrashDump dump;
    ASSERT_TRUE(ReadCrashDumpFile(m_path, &dump));
    const platform::CrashContext& c = *m_context;
    EXPECT_EQ(dump.signal, 11);
    EXPECT_EQ(dump.code, 1);
    EXPECT_EQ(dump.faultAddress, 0x10u);
    EXPECT_EQ(dump.processId, 77u);
    EXPECT_EQ(dump.threadId, 78u);
    EXPECT_EQ(dump.unixTime, 1797243010);
    EXPECT_EQ(dump.name, "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(dump.detail, "detail text");
    EXPECT_EQ(dump.program, "/path/of/program");
    ASSERT_EQ(dump.registers.size(), 2u);
    EXPECT_EQ(dump.registers[1].name, "CS");
    EXPECT_EQ(dump.registers[1].value, 0x33u);
    EXPECT_EQ(dump.registers[1].digits, 4u);
    ASSERT_EQ(dump.modules.size(), c.moduleCount);
    EXPECT_EQ(dump.modules[0].path, c.modules[0].path);
    EXPECT_EQ(dump.frames, std::vector<uint64_t>(c.frames, c.frames + 2));
    // The stack from the red zone below the stack pointer (clamped to the mapping) to its end.
    EXPECT_EQ(dump.stackAddress, c.stackLow);
    ASSERT_EQ(dump.stack.size(), sizeof m_stack);
    EXPECT_EQ(std::memcmp(dump.stack.data(), m_stack, sizeof m_stack), 0);

    // The second frame, 0x10, lies in no module and gives <UNKNOWN>. The digits field sets the
    // zero padding: 16 digits for RAX, 4 for CS, so 0x33 prints as 0033.
    std::string report = FormatCrashDump(dump);
    EXPECT_NE(report.find("Crash:   EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << report;
    EXPECT_NE(report.find("Time:    2026-12-14 10:10:10"), std::string::npos) << report;
    EXPECT_NE(report.find("KnownFunctionForTheDump()+0004 byte(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("<UNKNOWN>"), std::string::npos) << report;
    EXPECT_NE(report.find("RAX=0000000000001234\n  CS=0033"), std::string::npos) << report;
}

TEST_F(CrashDumpReader, SkipsRecordsItDoesNotKnow) {
    size_t end = FindRecord(m_bytes, format::kEnd);
    ASSERT_NE(end, 0u);
    // A whole record with an unknown tag: four bytes of tag, the length 3 in little-endian order,
    // then three bytes of payload.
    std::vector<uint8_t> extra = {'N', 'E', 'W', '!', 3, 0, 0, 0, 1, 2, 3};
    // Placed before the end record, so the reader has to step over it by its length to reach the
    // end.
    m_bytes.insert(m_bytes.begin() + long(end), extra.begin(), extra.end());
    sCrashDump dump;
    EXPECT_TRUE(Read(m_bytes, &dump));
    EXPECT_EQ(dump.name, "EXCEPTION_ACCESS_VIOLATION");
}

TEST_F(CrashDumpReader, RefusesEveryCutShortFile) {
    for (size_t size = 0; size < m_bytes.size(); ++size) {
        // A copy of exactly `size` bytes, so a read past it is caught by the address sanitizer.
        std::vector<uint8_t> cut(m_bytes.begin(), m_bytes.begin() + long(size));
        sCrashDump dump;
        EXPECT_FALSE(ReadCrashDump(cut.data(), cut.size(), &dump)) << size;
        // Holds for late cuts too, where the name itself was still complete: a refused file leaves
        // no partly read name behind.
        EXPECT_TRUE(dump.name.empty());
    }
}

struct sDamage {
    const char* label;
    uint32_t record; // the record to damage (0: the file header)
    size_t offset;   // from the record's payload (or the file start)
    uint32_t value;
};

// The offsets size_t(-4) and size_t(-8) reach back from the payload to the record's length and
// tag. Some counts are picked to overflow: 0x20000000 frames of eight bytes make 2^32, which is 0
// in 32 bits. FrameCountOneShort claims one frame where two were written, so a count too small for
// its record must be refused as well.
const sDamage kDamages[] = {
    {"BadMagic", 0, 0, 0x44435459},
    {"NewerVersion", 0, 4, 2},
    {"RecordLongerThanTheFile", format::kInfo, size_t(-4), 0xFFFFFFF0},
    {"NameLongerThanItsRecord", format::kInfo, 40, 0xFFFF},
    {"RegisterCountTooLarge", format::kRegs, 0, 0x10000000},
    {"ModuleCountTooLarge", format::kModules, 0, 0xFFFFFFFF},
    {"ModulePathLongerThanItsRecord", format::kModules, 4 + 16, 0xFFFF},
    {"FrameCountTooLarge", format::kFrames, 0, 0x20000000},
    {"FrameCountOneShort", format::kFrames, 0, 1},
    {"InfoRenamedSoNoneIsLeft", format::kInfo, size_t(-8), format::Tag('I', 'N', 'F', '0')},
    {"EndRenamed", format::kEnd, size_t(-8), format::Tag('E', 'N', 'D', '0')},
};

class CrashDumpDamage : public CrashDumpReader, public testing::WithParamInterface<sDamage> {};

TEST_P(CrashDumpDamage, IsRefused) {
    const sDamage& damage = GetParam();
    std::vector<uint8_t> bytes = m_bytes;
    size_t at = damage.offset;
    if (damage.record != 0) {
        size_t record = FindRecord(bytes, damage.record);
        ASSERT_NE(record, 0u);
        // Unsigned wraparound makes this work: with size_t(-4) the sum is record + 4, the length
        // field.
        at = record + 8 + damage.offset; // offsets below 0 reach into the record header
    }
    ASSERT_LE(at + 4, bytes.size());
    // The label picks the width of the write: "Name" and "Path" rows damage a 16-bit length, the
    // others a 32-bit field. The match is case-sensitive, so "InfoRenamedSoNoneIsLeft" and
    // "EndRenamed" still write four bytes. Mind this when naming a new row.
    if (std::string(damage.label).find("Name") != std::string::npos ||
        std::string(damage.label).find("Path") != std::string::npos) {
        uint16_t value = uint16_t(damage.value);
        std::memcpy(&bytes[at], &value, 2);
    } else {
        Put32(bytes, at, damage.value);
    }
    sCrashDump dump;
    // Before the log file is open, log lines reach the debugger channel only.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read(bytes, &dump));
    std::string logged = testing::internal::GetCapturedStderr();
    // A refusal has to be logged as an error as well as returned.
    EXPECT_NE(logged.find("): Error: crash dump: "), std::string::npos) << logged;
    EXPECT_TRUE(dump.name.empty());
    EXPECT_TRUE(dump.frames.empty());
}

// The labels become the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Damages, CrashDumpDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<sDamage>& info) { return info.param.label; });

// The line number after "file, line " in a frame line, or -1.
int LineNumberAfter(const std::string& frame, const std::string& file) {
    size_t at = frame.find(file + ", line ");
    // 7 is the length of ", line ". atoi reads decimal despite leading zeros and stops at the
    // first character that is not a digit.
    return at == std::string::npos ? -1 : std::atoi(frame.c_str() + at + file.size() + 7);
}

TEST_F(CrashDumpReader, FramesNameTheirSourceLineWhereTheModuleHasLineTables) {
    sCrashDump dump;
    ASSERT_TRUE(ReadCrashDumpFile(m_path, &dump));
    std::string frame = test::FrameLineOf(FormatCrashDump(dump), "KnownFunctionForTheDump()+0004 byte(s)");
    ASSERT_FALSE(frame.empty()) << FormatCrashDump(dump);
    int line = LineNumberAfter(frame, "crash_dump_reader_test.cpp");
    // Four bytes into the function may still belong to the signature or already to the body, so
    // each of its three lines is accepted.
    EXPECT_GE(line, kKnownFunctionLine) << frame;
    EXPECT_LE(line, kKnownFunctionLine + 2) << frame;
    // Two leading zeros in a four-digit number also require the known function to stay within the
    // first 99 lines of this source file.
    EXPECT_NE(frame.find(", line 00"), std::string::npos) << "four digits: " << frame;
}

TEST_F(CrashDumpReader, FramesOfAStrippedModuleKeepFunctionAndOffset) {
    // The same program without its debug information, standing in for it in the module list.
    char self[4096];
    // readlink adds no terminator, so one byte of the buffer is held back for it.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    std::string stripped = m_folder + "/stripped";
    // --strip-debug drops the line tables but keeps the symbol table, so the function and offset
    // can still be found while the line cannot.
    if (std::system(("objcopy --strip-debug '" + std::string(self) + "' '" + stripped + "'").c_str()) != 0)
        GTEST_SKIP() << "objcopy is not available";
    platform::CrashContext& c = *m_context;
    const platform::CrashModule* own = platform::FindModule(c.modules, c.moduleCount, c.frames[0]);
    ASSERT_NE(own, nullptr);
    // FindModule returns a pointer to const, so its index is used to reach the writable entry.
    // Only the path changes; the address range stays, and the frame still falls into this module.
    std::snprintf(c.modules[own - c.modules].path, sizeof own->path, "%s", stripped.c_str());
    ASSERT_TRUE(platform::WriteCrashDump(m_path.c_str(), c));
    sCrashDump dump;
    ASSERT_TRUE(ReadCrashDumpFile(m_path, &dump));
    std::string report = FormatCrashDump(dump);
    std::string frame = test::FrameLineOf(report, "KnownFunctionForTheDump()+0004 byte(s)");
    EXPECT_NE(frame.find("  stripped, "), std::string::npos) << report;
    EXPECT_EQ(frame.find(", line "), std::string::npos) << frame;
    EXPECT_NE(report.find("\nModules:\n"), std::string::npos) << "the rest of the report follows";
}

TEST_F(CrashDumpReader, RefusesFilesThatAreMissingOrTooLarge) {
    sCrashDump dump;
    EXPECT_FALSE(ReadCrashDumpFile(m_folder + "/missing.dmp", &dump));
    std::string big = m_folder + "/big.dmp";
    int descriptor = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    // The file begins with a complete, valid dump, so its size is what sets it apart from one that
    // is accepted.
    ASSERT_EQ(write(descriptor, m_bytes.data(), m_bytes.size()), ssize_t(m_bytes.size()));
    // Sparse: larger than any dump without using the disk.
    ASSERT_EQ(ftruncate(descriptor, off_t(kMaxCrashDumpSize) + 1), 0);
    close(descriptor);
    EXPECT_FALSE(ReadCrashDumpFile(big, &dump));
}

} // namespace
