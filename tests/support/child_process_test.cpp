// A child built with the sanitizers fails through its leaks only when they are its own: a leak whose stack
// names no module but the sanitizer runtime (allocated from generated code, as a GL driver's) passes with a
// note, while leaks of the program's own allocations and other sanitizer errors still fail. The children are
// this test program started again with ZT_CHILD_CASE set.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/child_process.h"

namespace {

void* volatile g_sink;

// Calls `allocate(size)` from code with no module and a broken frame-pointer chain, as a JIT or a library
// built without frame pointers does: the fast unwinder records the sanitizer's frame and this code only.
bool LeakFromGeneratedCode() {
#if defined(__x86_64__)
    // push rbp; xor ebp, ebp; call rsi; pop rbp; ret
    static const unsigned char kCode[] = {0x55, 0x31, 0xed, 0xff, 0xd6, 0x5d, 0xc3};
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    std::memcpy(page, kCode, sizeof kCode);
    if (mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0)
        return false;
    auto call = reinterpret_cast<void* (*)(size_t, void* (*)(size_t))>(page);
    for (int i = 0; i < 8; ++i)
        g_sink = call(48, &std::malloc);
    g_sink = nullptr;
    return true;
#else
    return false;
#endif
}

void LeakOwn() {
    for (int i = 0; i < 8; ++i)
        g_sink = std::malloc(33);
    g_sink = nullptr;
}

// A named frame a hung child is found in.
[[noreturn]] __attribute__((noinline)) void HangInChild() {
    for (;;)
        pause();
}

// In a child, does what ZT_CHILD_CASE asks and ends before any test runs.
const bool g_isChild = [] {
    const char* name = std::getenv("ZT_CHILD_CASE");
    if (!name)
        return false;
    const std::string what = name;
    if (what == "generated" && !LeakFromGeneratedCode())
        std::exit(90);
    if (what == "own" || what == "own-exit-3")
        LeakOwn();
    if (what == "double-free") {
        void* volatile block = std::malloc(8);
        std::free(block);
        std::free(block);
    }
    if (what == "hang") {
        std::printf("hanging\n");
        std::fflush(stdout);
        HangInChild();
    }
    std::exit(what == "own-exit-3" ? 3 : 0);
}();

bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST(ChildProcessSanitizers, OnlyTheProgramsOwnLeaksAndErrorsFail) {
    if (!BuiltWithAddressSanitizer())
        GTEST_SKIP() << "needs a build with AddressSanitizer";
#if !defined(__x86_64__)
    GTEST_SKIP() << "the generated code is x86-64";
#endif
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';

    struct sCase {
        const char* name;
        int code;
        bool leakReported; // LeakSanitizer printed a report, whatever the verdict
        bool ignoredNote;
    } cases[] = {
        {"clean", 0, false, false},
        {"generated", 0, true, true},
        {"own", test::kLeakExitCode, true, false},
        {"own-exit-3", 3, true, false}, // the program's own failure code stays
        {"double-free", test::kSanitizerExitCode, false, false},
    };
    for (const sCase& c : cases) {
        test::cChildProcess child;
        child.SetEnv("ZT_CHILD_CASE", c.name);
        ASSERT_TRUE(child.Start(self, {}, "")) << child.Describe();
        EXPECT_EQ(child.WaitExit(), c.code) << c.name << "\n" << child.Describe();
        EXPECT_EQ(child.Output().find("LeakSanitizer") != std::string::npos, c.leakReported)
            << c.name << "\n" << child.Describe();
        EXPECT_EQ(child.Describe().find("leak reports ignored") != std::string::npos, c.ignoredNote)
            << c.name << "\n" << child.Describe();
    }
}

TEST(ChildProcessSanitizers, LeakRecordsAreJudgedByTheModulesOfTheirFrames) {
    const std::string runtime = "    #0 0x7f00 in malloc asan_malloc_linux.cpp:69 [/lib/x86_64-linux-gnu/libasan.so.8]\n";
    struct sCase {
        const char* name;
        std::string output;
        int own, ignored;
        bool otherError;
    } cases[] = {
        {"no report", "Version: 1\n", 0, 0, false},
        {"runtime and unknown frames",
         "==1==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 112 byte(s) in 2 object(s) "
         "allocated from:\n" + runtime + "    #1 0x7f10  (<unknown module>) [<null>]\n\nSUMMARY: 112 byte(s)\n",
         0, 1, false},
        {"a frame in the program",
         "Direct leak of 8 byte(s) in 1 object(s) allocated from:\n" + runtime +
             "    #1 0x5500 in cLog::Open() log.cpp:12 [/build/zt]\n\n",
         1, 0, false},
        {"one of each, indirect too",
         "Direct leak of 8 byte(s) in 1 object(s) allocated from:\n" + runtime +
             "\nIndirect leak of 4 byte(s) in 1 object(s) allocated from:\n" + runtime +
             "    #1 0x7f20 in XOpenDisplay [/lib/x86_64-linux-gnu/libX11.so.6]\n",
         1, 1, false},
        {"another error", "==1==ERROR: AddressSanitizer: attempting double-free on 0x60200\n", 0, 0, true},
        {"undefined behaviour", "a.cpp:3:5: runtime error: signed integer overflow\n", 0, 0, true},
    };
    for (const sCase& c : cases) {
        test::sSanitizerFindings found = test::ReadSanitizerReports(c.output);
        EXPECT_EQ(found.leaks, c.own) << c.name;
        EXPECT_EQ(found.ignoredLeaks, c.ignored) << c.name;
        EXPECT_EQ(found.otherError, c.otherError) << c.name;
    }
}

} // namespace

namespace {

// A child that never gets where a test waits for it shows where it is instead, once per run of it.
TEST(ChildProcessDescribe, AHungChildShowsWhereItsThreadsAre) {
    test::cChildProcess child;
    child.SetEnv("ZT_CHILD_CASE", "hang");
    ASSERT_TRUE(child.Start("/proc/self/exe", {}, "")) << child.Describe();
    ASSERT_TRUE(child.WaitForLine("hanging")) << child.Describe();
    std::string first = child.Describe();
    EXPECT_NE(first.find("still running"), std::string::npos) << first;
    ASSERT_NE(first.find("--- its threads ---"), std::string::npos) << first;
    bool hasGdb = std::system("command -v gdb >/dev/null 2>&1") == 0;
    if (hasGdb)
        EXPECT_NE(first.find("HangInChild"), std::string::npos) << first;
    else
        EXPECT_NE(first.find("no stacks"), std::string::npos) << first;
    EXPECT_NE(child.Describe().find("shown above"), std::string::npos);
    // The child is only looked at, never stopped by it.
    EXPECT_TRUE(child.IsRunning());
    EXPECT_EQ(child.Stop(), 128 + SIGTERM);
}

} // namespace
