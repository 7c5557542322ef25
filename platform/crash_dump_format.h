#pragma once
// The crash dump file: this project's own binary format, written by the crash handler and read back by
// tools/read_crash_dump. All numbers little-endian.
//
//   header   : magic "ZTCD" (4 bytes), u32 version (1)
//   records  : u32 tag, u32 payload length, payload; unknown tags are skipped; the last record is kEnd
//   kInfo    : i32 signal, i32 si_code, u64 fault address, u32 process id, u32 thread id, i64 unix time,
//              i32 UTC offset (seconds), u32 kind (platform::eCrashKind), then three texts, each
//              u16 length + bytes: exception name, detail, program path
//   kRegs    : u32 count, count x { char name[8] (NUL padded), u64 value, u32 digits }
//   kModules : u32 count, count x { u64 base, u64 end, u16 path length, path bytes }
//   kFrames  : u32 count, count x u64 return address (the program counter first)
//   kStack   : u64 address of the first byte, then the faulting thread's stack bytes from there
//   kEnd     : empty

#include <cstdint>

namespace platform {
namespace crash_dump {

constexpr char kMagic[4] = {'Z', 'T', 'C', 'D'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t Tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kInfo = Tag('I', 'N', 'F', 'O');
constexpr uint32_t kRegs = Tag('R', 'E', 'G', 'S');
constexpr uint32_t kModules = Tag('M', 'O', 'D', 'S');
constexpr uint32_t kFrames = Tag('F', 'R', 'M', 'S');
constexpr uint32_t kStack = Tag('S', 'T', 'A', 'K');
constexpr uint32_t kEnd = Tag('E', 'N', 'D', ' ');

constexpr uint32_t kRegisterEntrySize = 8 + 8 + 4;
// The most stack a dump carries.
constexpr uint64_t kMaxStackBytes = 256 * 1024;

} // namespace crash_dump
} // namespace platform
