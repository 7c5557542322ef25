// The async-signal-safe helpers of crash reporting, checked in the running process: fixed-buffer text,
// civil time, the module list and the symbol lookup in the module files. (Real crashes are in the crash
// reporter's tests.)

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/crash.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "tests/support/temp_folder.h"

namespace {

extern "C" __attribute__((noinline)) int FunctionToLookUp(int value) {
    return value * 7 + 3;
}
const int kFunctionToLookUpLine = __LINE__ - 3;

int* volatile g_badAddress = reinterpret_cast<int*>(uintptr_t(0x28));

// This process's modules, with the one that holds FunctionToLookUp.
struct sOwnModules {
    sOwnModules() {
        if (platform::ReadLoadedModules(0, list, platform::kCrashMaxModules, &count))
            self = platform::FindModule(list, count, function);
    }
    platform::CrashModule list[platform::kCrashMaxModules];
    size_t count = 0;
    uint64_t function = uint64_t(reinterpret_cast<uintptr_t>(&FunctionToLookUp));
    const platform::CrashModule* self = nullptr;
};

TEST(SafeText, FormatsNumbersAndCutsAtTheRoom) {
    char buffer[64];
    platform::SafeText text(buffer, sizeof buffer);
    text.Hex(0x33, 4).Char(':').Hex(0x1234ABCD, 8).Char(' ').Hex(0x123456789ABULL, 8);
    text.Char(' ').Dec(7, 4).Char(' ').Dec(-12).Char(' ').Dec(0);
    EXPECT_STREQ(buffer, "0033:1234ABCD 123456789AB 0007 -12 0");

    char small[8];
    platform::SafeText cut(small, sizeof small);
    cut.Append("abcdef").Append("ghijkl").Hex(0xFFFF, 4);
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_TRUE(cut.Full());
    EXPECT_EQ(cut.Room(), 0u);
}

TEST(CrashTime, TurnsUnixSecondsIntoCivilTime) {
    struct sCase {
        int64_t unixTime;
        int32_t offset;
        platform::CrashTime expected;
    };
    const sCase cases[] = {
        {0, 0, {1970, 1, 1, 0, 0, 0}},
        {951782400, 0, {2000, 2, 29, 0, 0, 0}},         // leap day of a century leap year
        {1797243010, 0, {2026, 12, 14, 10, 10, 10}},    //
        {1797243010, 3600, {2026, 12, 14, 11, 10, 10}}, // east of Greenwich
        {1798761599, 0, {2026, 12, 31, 23, 59, 59}},    // last second of the year
        {1798761599, 1, {2027, 1, 1, 0, 0, 0}},         // an offset carries into the next year
        {3600, -7200, {1969, 12, 31, 23, 0, 0}},        // before the epoch
        // A damaged dump: held to the years 0 to 9999 instead of overflowing.
        {INT64_MAX, INT32_MAX, {9999, 12, 31, 23, 59, 59}},
        {INT64_MIN, INT32_MIN, {0, 1, 1, 0, 0, 0}},
        {253402300799, 1, {9999, 12, 31, 23, 59, 59}},
    };
    for (const sCase& c : cases) {
        platform::CrashTime t = platform::CrashTimeOf(c.unixTime, c.offset);
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  (std::vector<int>{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                    c.expected.minute, c.expected.second}))
            << c.unixTime << " " << c.offset;
    }
}

TEST(CrashModules, ListThisProgramAndTheCLibrary) {
    platform::CrashModule modules[platform::kCrashMaxModules];
    size_t count = 0;
    ASSERT_TRUE(platform::ReadLoadedModules(0, modules, platform::kCrashMaxModules, &count));
    uint64_t function = uint64_t(reinterpret_cast<uintptr_t>(&FunctionToLookUp));
    const platform::CrashModule* self = platform::FindModule(modules, count, function);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(std::string(self->path), platform::GetExecutablePath());
    EXPECT_LE(self->base, function);
    bool libc = false;
    for (size_t i = 0; i < count; ++i)
        libc = libc || std::string(platform::ModuleBaseName(modules[i].path)).rfind("libc.so", 0) == 0;
    EXPECT_TRUE(libc);
    EXPECT_EQ(platform::FindModule(modules, count, 0x10), nullptr);

    // Too little room: cut to the room and reported.
    size_t cut = 0;
    EXPECT_FALSE(platform::ReadLoadedModules(0, modules, 2, &cut));
    EXPECT_EQ(cut, 2u);
}

TEST(CrashModules, AnotherProcessCanBeListed) {
    platform::CrashModule modules[platform::kCrashMaxModules];
    size_t count = 0;
    EXPECT_TRUE(platform::ReadLoadedModules(int(getpid()), modules, platform::kCrashMaxModules, &count));
    EXPECT_GT(count, 1u);
    EXPECT_FALSE(platform::ReadLoadedModules(-5, modules, platform::kCrashMaxModules, &count));
    EXPECT_EQ(count, 0u);
}

TEST(CrashSymbols, FindTheFunctionHoldingAnAddress) {
    sOwnModules own;
    const platform::CrashModule* self = own.self;
    const uint64_t function = own.function;
    ASSERT_NE(self, nullptr);
    char name[128];
    uint64_t displacement = 99;
    ASSERT_TRUE(platform::FindSymbol(*self, function + 2, name, sizeof name, &displacement));
    EXPECT_STREQ(name, "FunctionToLookUp");
    EXPECT_EQ(displacement, 2u);

    // A name longer than the room is cut, still terminated.
    char tiny[5];
    ASSERT_TRUE(platform::FindSymbol(*self, function, tiny, sizeof tiny, &displacement));
    EXPECT_STREQ(tiny, "Func");

    // Exported functions of a system library come from its dynamic symbols.
    uint64_t write = uint64_t(reinterpret_cast<uintptr_t>(&::getpid));
    const platform::CrashModule* libc = platform::FindModule(own.list, own.count, write);
    ASSERT_NE(libc, nullptr);
    EXPECT_TRUE(platform::FindSymbol(*libc, write, name, sizeof name, &displacement));

    // A module whose file is gone or is no program file gives no symbol.
    platform::CrashModule missing = *self;
    std::strcpy(missing.path, "/nonexistent/module.so");
    EXPECT_FALSE(platform::FindSymbol(missing, function, name, sizeof name, &displacement));
    platform::CrashModule notElf = *self;
    std::strcpy(notElf.path, "/proc/self/maps");
    EXPECT_FALSE(platform::FindSymbol(notElf, function, name, sizeof name, &displacement));
}

TEST(CrashSymbols, SourceLinesComeFromTheModulesLineTables) {
    sOwnModules own;
    const platform::CrashModule* self = own.self;
    const uint64_t function = own.function;
    ASSERT_NE(self, nullptr);
    char file[512];
    uint32_t line = 0;
    uint64_t displacement = 99;
    ASSERT_TRUE(platform::FindSourceLine(*self, function, file, sizeof file, &line, &displacement));
    EXPECT_NE(std::strstr(file, "crash_test.cpp"), nullptr) << file;
    // In an optimised build the function's first address also opens its body's line, listed after its own
    // line at that address, and the last row of an address is the one read (as addr2line reads it).
    const uint32_t opening = uint32_t(kFunctionToLookUpLine);
    EXPECT_TRUE(line == opening || line == opening + 1) << line;
    EXPECT_EQ(displacement, 0u) << "a function starts a line";
    char tiny[4];
    ASSERT_TRUE(platform::FindSourceLine(*self, function, tiny, sizeof tiny, &line, &displacement));
    EXPECT_EQ(std::strlen(tiny), 3u) << "cut to the room, still terminated";

    // Nothing to read: outside the module, a file that is gone, no program file, a named pipe (which an
    // ordinary open would wait on forever), the C library without its debug information.
    EXPECT_FALSE(platform::FindSourceLine(*self, self->end, file, sizeof file, &line, &displacement));
    platform::CrashModule other = *self;
    std::strcpy(other.path, "/nonexistent/module.so");
    EXPECT_FALSE(platform::FindSourceLine(other, function, file, sizeof file, &line, &displacement));
    std::strcpy(other.path, "/proc/self/maps");
    EXPECT_FALSE(platform::FindSourceLine(other, function, file, sizeof file, &line, &displacement));
    char fifo[] = "/tmp/zt_fifo_XXXXXX";
    ASSERT_NE(mkdtemp(fifo), nullptr);
    std::string pipe = std::string(fifo) + "/module";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::strcpy(other.path, pipe.c_str());
    EXPECT_FALSE(platform::FindSourceLine(other, function, file, sizeof file, &line, &displacement));
    unlink(pipe.c_str());
    rmdir(fifo);
    uint64_t exported = uint64_t(reinterpret_cast<uintptr_t>(&::getpid));
    const platform::CrashModule* libc = platform::FindModule(own.list, own.count, exported);
    ASSERT_NE(libc, nullptr);
    EXPECT_FALSE(platform::FindSourceLine(*libc, exported, file, sizeof file, &line, &displacement));
}

TEST(CrashSymbols, OnlyRegularFilesAreOpened) {
    // A dump read later may name anything as a module: a FIFO without a writer would block the open
    // for ever, a device could act on being opened.
    cTempFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), folder.Path()}) {
        SCOPED_TRACE(path);
        platform::CrashModule module{};
        module.base = 0x1000;
        module.end = 0x2000;
        std::snprintf(module.path, sizeof module.path, "%s", path.c_str());
        char name[64];
        uint64_t displacement = 0;
        EXPECT_FALSE(platform::FindSymbol(module, 0x1010, name, sizeof name, &displacement));
    }
}

TEST(CrashHandler, CodeAddressesAreTold) {
    static int data = 0;
    EXPECT_TRUE(platform::IsCodeAddress(reinterpret_cast<const void*>(&FunctionToLookUp)));
    EXPECT_FALSE(platform::IsCodeAddress(&data));
    EXPECT_FALSE(platform::IsCodeAddress(nullptr));
}

TEST(CrashHandler, RemovingTheCallbackRestoresThePreviousHandlers) {
    struct sigaction before {
    }, during{}, after{};
    sigaction(SIGSEGV, nullptr, &before);
    std::terminate_handler terminateBefore = std::get_terminate();

    ASSERT_TRUE(platform::SetCrashCallback([](const platform::CrashContext&) {}));
    EXPECT_TRUE(platform::IsCrashHandlerInstalled());
    sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    EXPECT_NE(std::get_terminate(), terminateBefore);

    ASSERT_TRUE(platform::SetCrashCallback(nullptr));
    EXPECT_FALSE(platform::IsCrashHandlerInstalled());
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    const int kFlags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    EXPECT_EQ(after.sa_flags & kFlags, before.sa_flags & kFlags);
    EXPECT_EQ(std::get_terminate(), terminateBefore);
}

// The context handed to the callback: the fault's own values, captured on the faulting thread.
TEST(CrashHandler, CallbackSeesTheFaultOfAWorkerThread) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    if (child == 0) {
        static int writeEnd = pipeEnds[1];
        platform::SetCrashCallback([](const platform::CrashContext& c) {
            char line[512];
            platform::SafeText text(line, sizeof line);
            text.Append(c.name).Char(' ').Dec(c.signal).Char(' ').Hex(c.faultAddress, 1).Char(' ');
            text.Dec(c.threadId == c.processId ? 1 : 0).Char(' ').Dec(int64_t(c.frameCount > 1));
            text.Char(' ').Dec(int64_t(c.stackLow <= c.stackPointer && c.stackPointer < c.stackHigh));
            platform::WriteCrashFile(writeEnd, line, text.Length());
        });
        platform::Thread worker;
        worker.Create([](void*) { *g_badAddress = 1; }, nullptr);
        worker.Open();
        worker.Join();
        _exit(99);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(report, "EXCEPTION_ACCESS_VIOLATION 11 28 0 1 1");
}

} // namespace
