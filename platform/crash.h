#pragma once
// Crash capture: signal handlers on a per-thread alternate stack, the terminate handler for uncaught
// exceptions and pure virtual calls, and the async-signal-safe pieces a crash callback may use (module list,
// symbols, raw writes, the dump file). Nothing here allocates once installed: the callback runs inside a
// signal handler while other threads may still run.

#include <cstddef>
#include <cstdint>

namespace platform {

enum class eCrashKind : uint32_t {
    Signal = 0,            // a fault or a signal the process sent itself (abort)
    UncaughtException = 1, // std::terminate with an exception in flight
    PureVirtualCall = 2,   // a pure virtual function called through a half-built or dead object
    Terminate = 3,         // std::terminate without an exception
};

struct CrashRegister {
    char name[8];
    uint64_t value;
    uint32_t digits; // hexadecimal digits to show (16 for general registers, 4 for segments)
};

struct CrashModule {
    uint64_t base; // load address of the file's first byte
    uint64_t end;  // one past its last mapped byte
    char path[256];
};

constexpr size_t kCrashMaxFrames = 128;
constexpr size_t kCrashMaxModules = 256;
constexpr size_t kCrashMaxRegisters = 32;
constexpr size_t kCrashDetailSize = 512;

struct CrashContext {
    eCrashKind kind;
    int signal;
    int code; // si_code of the signal
    uint64_t faultAddress;
    const char* name;              // exception name, e.g. "EXCEPTION_ACCESS_VIOLATION"; never null
    char detail[kCrashDetailSize]; // for uncaught exceptions: type and message; else empty
    uint32_t processId;
    uint32_t threadId;
    int64_t unixTime;         // seconds
    int32_t utcOffsetSeconds; // local time = unixTime + this
    uint64_t programCounter;
    uint64_t stackPointer;
    uint64_t framePointer;
    uint16_t codeSegment;
    CrashRegister registers[kCrashMaxRegisters];
    size_t registerCount;
    // Return addresses of the faulting thread, the program counter first.
    uint64_t frames[kCrashMaxFrames];
    size_t frameCount;
    CrashModule modules[kCrashMaxModules];
    size_t moduleCount;
    // The faulting thread's stack mapping (readable), for the dump.
    uint64_t stackLow;
    uint64_t stackHigh;
    const char* programPath; // this executable
};

// Runs on the faulting thread inside the signal handler; after it returns the signal is raised again with
// its default action, so the process ends with the crash's own exit status.
using CrashCallback = void (*)(const CrashContext& context);

// Installs the handlers (once) and the calling thread's alternate stack; later calls only change the
// callback. Null removes the callback and restores the previous handlers.
bool SetCrashCallback(CrashCallback callback);
bool IsCrashHandlerInstalled();
// Gives the calling thread an alternate signal stack, so a stack overflow can still be reported; platform
// threads call it themselves when they start. Freed when the thread ends.
void PrepareCrashThread();

// True when the address lies in executable code of this process.
bool IsCodeAddress(const void* address);

// --- Async-signal-safe helpers --------------------------------------------------------------------------

// A text in a fixed buffer; appends cut at the end of the room and keep it terminated.
class SafeText {
public:
    SafeText(char* buffer, size_t room);
    SafeText& Append(const char* text);
    SafeText& Append(const char* text, size_t length);
    SafeText& Char(char c);
    // At least `digits` digits (upper-case hexadecimal), more when the value needs them.
    SafeText& Hex(uint64_t value, unsigned digits);
    SafeText& Dec(int64_t value, unsigned digits = 1);
    const char* Text() const { return m_buffer; }
    size_t Length() const { return m_length; }
    size_t Room() const { return m_room - 1 - m_length; }
    bool Full() const { return m_room == 0 || m_length + 1 >= m_room; }
    void Clear();

private:
    char* m_buffer;
    size_t m_room;
    size_t m_length = 0;
};

// Reads the modules (file-backed mappings grouped by file) of a process, /proc/<pid>/maps; pid 0 is this
// process. False when the list cannot be read or has more than `room` entries (then `count` is room).
bool ReadLoadedModules(int processId, CrashModule* modules, size_t room, size_t* count);
// The module holding the address, or null.
const CrashModule* FindModule(const CrashModule* modules, size_t count, uint64_t address);
// The module file's base name (after the last '/').
const char* ModuleBaseName(const char* path);

// Looks up the function holding `address` in the module's symbol tables, read from the file. Safe inside a
// signal handler (raw reads into an internal buffer), but not from two threads at once.
bool FindSymbol(const CrashModule& module, uint64_t address, char* name, size_t room, uint64_t* displacement);

// The source file and line of the code at `address`, from the line tables of the module's debug
// information, read from its file. Not for the crash path: it allocates and reads as much as it needs.
// False for a module without line tables (a stripped one) or a file that is not a regular ELF file.
bool FindSourceLine(const CrashModule& module, uint64_t address, char* file, size_t room, uint32_t* line,
                    uint64_t* displacement);

struct CrashTime {
    int year, month, day, hour, minute, second;
};
// Civil time for unix seconds shifted by the offset (no time-zone database: the offset is taken when the
// handler is installed).
CrashTime CrashTimeOf(int64_t unixTime, int32_t utcOffsetSeconds);

// Raw descriptor writes. -1 when the file cannot be opened.
int OpenCrashFile(const char* path, bool append);
void WriteCrashFile(int descriptor, const char* text, size_t length);
void CloseCrashFile(int descriptor);
// The debugger channel of this system: standard error.
void WriteDebugOutput(const char* text);

// Writes the dump file (format in platform/crash_dump_format.h). False when it cannot be created.
bool WriteCrashDump(const char* path, const CrashContext& context);

} // namespace platform
