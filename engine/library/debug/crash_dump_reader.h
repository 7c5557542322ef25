#pragma once
// Reads a crash dump file (format in platform/crash_dump_format.h) back and prints it for a developer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sCrashDump {
    struct sRegister {
        std::string name;
        uint64_t value = 0;
        uint32_t digits = 16;
    };
    struct sModule {
        uint64_t base = 0;
        uint64_t end = 0;
        std::string path;
    };

    int signal = 0;
    int code = 0;
    uint64_t faultAddress = 0;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    int64_t unixTime = 0;
    int32_t utcOffsetSeconds = 0;
    uint32_t kind = 0;
    std::string name;
    std::string detail;
    std::string program;
    std::vector<sRegister> registers;
    std::vector<sModule> modules;
    std::vector<uint64_t> frames;
    uint64_t stackAddress = 0;
    std::vector<uint8_t> stack;
};

// The largest dump file read (a dump holds at most a few hundred KiB).
constexpr size_t kMaxCrashDumpSize = 16 * 1024 * 1024;

// False with a log line when the bytes are not a whole, well-formed dump; the dump is then left empty.
bool ReadCrashDump(const uint8_t* data, size_t size, sCrashDump* dump);
bool ReadCrashDumpFile(const std::string& path, sCrashDump* dump);

// The report: crash, time, registers, the stack trace with functions and source lines (looked up in the
// module files and their debug information when they are still there), the modules, and the first bytes
// of the stack. Frames are written as the crash section writes them: "name()+0012 byte(s)", then
// "file, line 0042+0003 byte(s)" where the module has line tables.
std::string FormatCrashDump(const sCrashDump& dump);
