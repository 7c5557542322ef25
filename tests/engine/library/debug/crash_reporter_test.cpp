// Each crash runs in a forked child with the crash reporter installed; the parent checks that the child
// died of the crash's own signal, that the log holds the crash section naming the exception and the
// crashing function, and that the dump file is there under its timestamped name and reads back.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/library/debug/crash_dump_reader.h"
#include "engine/library/debug/crash_reporter.h"
#include "platform/thread.h"
#include "source/config.h"
#include "source/log.h"
#include "tests/support/test_support.h"

volatile int g_crashTestSink = 0;

// Outside the anonymous namespace: with every derived class in view the optimiser would call the override
// directly and the pure call would never happen.
class cCrashTestHalfBuilt {
public:
    cCrashTestHalfBuilt() { Start(); }
    virtual ~cCrashTestHalfBuilt() = default;
    virtual void Run() = 0;
    // Through a pointer the optimiser cannot see through, so the call really goes through the table.
    __attribute__((noinline)) void Start() {
        cCrashTestHalfBuilt* volatile self = this;
        self->Run();
    }
};

class cCrashTestBuilt : public cCrashTestHalfBuilt {
public:
    void Run() override { g_crashTestSink = 3; }
};

namespace {

// --- Ways to crash (kept out of line so each has its own frame) -----------------------------------------

int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;
volatile int g_sink = 0;
volatile bool g_forever = true;

extern "C" __attribute__((noinline, no_sanitize("null", "address"))) void CrashByNullWrite() {
    *g_nowhere = 42;
    g_sink = 1;
}
const int kNullWriteLine = __LINE__ - 3;

extern "C" __attribute__((noinline, no_sanitize("integer-divide-by-zero"))) void CrashByDivision() {
    g_sink = 100 / g_zero;
    g_sink = 2;
}

extern "C" __attribute__((noinline)) void CrashByAbort() {
    std::abort();
}

extern "C" __attribute__((noinline)) void CrashByPureCall() {
    cCrashTestBuilt built;
    g_sink = 4;
}

__attribute__((noinline)) void ThrowBoom() {
    throw std::runtime_error("boom");
}

// The exception cannot leave this function, so nothing above (the test framework's catch) sees it.
extern "C" __attribute__((noinline)) void CrashByUncaughtException() noexcept {
    ThrowBoom();
    g_sink = 5;
}

extern "C" __attribute__((noinline)) int CrashByRecursion(int depth) {
    volatile char pad[256];
    pad[0] = char(depth);
    if (g_forever)
        return CrashByRecursion(depth + 1) + pad[0];
    return pad[0];
}

void CrashByRecursionEntry() {
    g_sink = CrashByRecursion(0);
}

void WorkerProcedure(void*) {
    CrashByNullWrite();
}

// Two threads fault at about the same time: one reports, the other waits for the end.
void CrashOnTwoThreads() {
    platform::Thread first, second;
    if (!first.Create(&WorkerProcedure, nullptr) || !second.Create(&WorkerProcedure, nullptr))
        _exit(97);
    first.Open();
    second.Open();
    first.Join();
    second.Join();
}

void CrashOnWorkerThread() {
    platform::Thread worker;
    if (!worker.Create(&WorkerProcedure, nullptr))
        _exit(97);
    worker.Open();
    worker.Join();
}

// --- Helpers --------------------------------------------------------------------------------------------

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

class cCrashFolder {
public:
    cCrashFolder() {
        char pattern[] = "/tmp/zt_crash_XXXXXX";
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~cCrashFolder() {
        if (!m_path.empty())
            nftw(m_path.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

struct sChildResult {
    int status = 0;
    std::string log;
    std::string debugOutput;
    std::vector<std::string> files;
};

// Runs the crash in a child whose log is <folder>/zt_0.txt and whose log folder is <folder>/dumps.
sChildResult RunCrashingChild(const cCrashFolder& folder, void (*crash)()) {
    std::string logPath = folder.Path() + "/zt_0.txt";
    std::string dumps = folder.Path() + "/dumps";
    std::string errors = folder.Path() + "/stderr.txt";
    EXPECT_EQ(mkdir(dumps.c_str(), 0700), 0);
    {
        std::ofstream log(logPath);
        log << "======== zt Log: banner ========\n\n";
    }
    pid_t child = fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        alarm(120); // a hanging report ends the child with a signal the test does not expect
        int descriptor = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (descriptor >= 0)
            dup2(descriptor, STDERR_FILENO);
        SetCrashLogFiles(logPath.c_str(), dumps.c_str());
        InstallCrashHandler();
        crash();
        _exit(99); // the crash did not happen
    }
    sChildResult result;
    EXPECT_EQ(waitpid(child, &result.status, 0), child);
    result.log = ReadWhole(logPath);
    result.debugOutput = ReadWhole(errors);
    result.files = FilesIn(dumps);
    return result;
}

// '9' in the pattern stands for any digit; everything else must match as it stands.
bool MatchesPattern(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool ok = pattern[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok)
            return false;
    }
    return true;
}

bool IsDumpName(const std::string& name) {
    return MatchesPattern(name, "crash_log_99999999-999999.dmp");
}

// The text of the line that starts with the prefix, or "".
std::string LineStartingWith(const std::string& text, const std::string& prefix) {
    size_t start = text.find("\n" + prefix);
    if (start == std::string::npos)
        return std::string();
    ++start;
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string StackTraceOf(const std::string& log) {
    size_t start = log.find("Stack trace (DBGHELP.dll):\n");
    return start == std::string::npos ? std::string() : log.substr(start);
}

struct sCrashCase {
    const char* label;
    void (*crash)();
    int signal;
    const char* exceptionName;
    const char* function; // must appear in the stack trace
};

void NullWriteCase() {
    CrashByNullWrite();
}
void DivisionCase() {
    CrashByDivision();
}
void AbortCase() {
    CrashByAbort();
}
void PureCallCase() {
    CrashByPureCall();
}
void UncaughtCase() {
    CrashByUncaughtException();
}

const sCrashCase kCases[] = {
    {"NullWrite", &NullWriteCase, SIGSEGV, "EXCEPTION_ACCESS_VIOLATION", "CrashByNullWrite"},
    {"DivisionByZero", &DivisionCase, SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO", "CrashByDivision"},
    {"Abort", &AbortCase, SIGABRT, "EXCEPTION_ABORT", "CrashByAbort"},
    {"PureVirtualCall", &PureCallCase, SIGABRT, "EXCEPTION_PURE_VIRTUAL_CALL", "CrashByPureCall"},
    {"UncaughtException", &UncaughtCase, SIGABRT, "EXCEPTION_UNCAUGHT_CXX", "CrashByUncaughtException"},
    {"StackOverflow", &CrashByRecursionEntry, SIGSEGV, "EXCEPTION_STACK_OVERFLOW", "CrashByRecursion"},
    {"WorkerThread", &CrashOnWorkerThread, SIGSEGV, "EXCEPTION_ACCESS_VIOLATION", "CrashByNullWrite"},
};

class CrashReporter : public testing::TestWithParam<sCrashCase> {};

TEST_P(CrashReporter, ReportsTheCrashAndDiesOfItsSignal) {
    const sCrashCase& c = GetParam();
    cCrashFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    sChildResult result = RunCrashingChild(folder, c.crash);

    ASSERT_TRUE(WIFSIGNALED(result.status)) << "exit status " << result.status << "\n" << result.debugOutput;
    EXPECT_EQ(WTERMSIG(result.status), c.signal);

    // The log: the banner that was there, then the crash section.
    EXPECT_EQ(result.log.rfind("======== zt Log: banner ========\n\n==========CRASH==========\n", 0), 0u)
        << result.log;
    EXPECT_TRUE(MatchesPattern(LineStartingWith(result.log, "Date: "), "Date: 99-99-99 99:99:99"))
        << result.log;
    EXPECT_NE(result.log.find(" caused an " + std::string(c.exceptionName) + " in module "),
              std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("\nRAX="), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("  RIP="), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("/libc.so.6\n"), std::string::npos) << "module list: " << result.log;
    EXPECT_NE(LineStartingWith(result.log, "   0x").find(" - /"), std::string::npos) << result.log;
    std::string trace = StackTraceOf(result.log);
    EXPECT_NE(trace.find(c.function), std::string::npos) << result.log;
    // The debugger channel got the same section.
    EXPECT_NE(result.debugOutput.find("==========CRASH=========="), std::string::npos);

    // The dump: one file named by the time, readable, naming the same crash.
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_TRUE(IsDumpName(result.files[0])) << result.files[0];
    sCrashDump dump;
    ASSERT_TRUE(ReadCrashDumpFile(folder.Path() + "/dumps/" + result.files[0], &dump));
    EXPECT_EQ(dump.name, c.exceptionName);
    EXPECT_EQ(dump.signal, c.signal);
    EXPECT_FALSE(dump.registers.empty());
    EXPECT_FALSE(dump.stack.empty());
    ASSERT_FALSE(dump.frames.empty());
    std::string report = FormatCrashDump(dump);
    EXPECT_NE(report.find(c.function), std::string::npos) << report;
    EXPECT_NE(report.find(c.exceptionName), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashReporter, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<sCrashCase>& info) { return info.param.label; });

TEST(CrashReporterDetails, TheReaderNamesTheFaultingSourceLine) {
    // The child is this program, built with debug information: the dump's reader finds the faulting
    // line in its line tables. The C library's frames (an abort passes through them) have none and
    // print their function alone.
    cCrashFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    sChildResult result = RunCrashingChild(folder, &CrashByNullWrite);
    ASSERT_EQ(result.files.size(), 1u) << result.debugOutput;
    sCrashDump dump;
    ASSERT_TRUE(ReadCrashDumpFile(folder.Path() + "/dumps/" + result.files[0], &dump));
    std::string report = FormatCrashDump(dump);
    std::string frame = test::FrameLineOf(report, "CrashByNullWrite()+");
    ASSERT_FALSE(frame.empty()) << report;
    const std::string file = "crash_reporter_test.cpp, line ";
    size_t at = frame.find(file);
    ASSERT_NE(at, std::string::npos) << frame;
    int line = std::atoi(frame.c_str() + at + file.size());
    EXPECT_GE(line, kNullWriteLine + 1 - 2) << frame;
    EXPECT_LE(line, kNullWriteLine + 1 + 2) << frame;
    // The log's own section carries no source lines: a crashed process reads no more than it must.
    EXPECT_EQ(StackTraceOf(result.log).find(", line "), std::string::npos) << result.log;

    cCrashFolder again;
    result = RunCrashingChild(again, &CrashByAbort);
    ASSERT_EQ(result.files.size(), 1u) << result.debugOutput;
    ASSERT_TRUE(ReadCrashDumpFile(again.Path() + "/dumps/" + result.files[0], &dump));
    report = FormatCrashDump(dump);
    std::istringstream lines(report.substr(0, report.find("\nModules:\n")));
    int libcFrames = 0;
    for (std::string text; std::getline(lines, text);) {
        if (text.find("  libc.so.6") == std::string::npos)
            continue;
        ++libcFrames;
        EXPECT_EQ(text.find(", line "), std::string::npos) << text;
    }
    EXPECT_GT(libcFrames, 0) << report;
    EXPECT_NE(test::FrameLineOf(report, "CrashByAbort()+").find("crash_reporter_test.cpp, line "), std::string::npos)
        << report;
}

TEST(CrashReporterDetails, UncaughtExceptionNamesTypeAndMessage) {
    cCrashFolder folder;
    sChildResult result = RunCrashingChild(folder, &UncaughtCase);
    EXPECT_NE(result.log.find("\nUncaught exception: std::runtime_error: boom\n"), std::string::npos)
        << result.log;
}

TEST(CrashReporterDetails, TwoThreadsCrashingGiveOneReport) {
    cCrashFolder folder;
    sChildResult result = RunCrashingChild(folder, &CrashOnTwoThreads);
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
    size_t first = result.log.find("==========CRASH==========");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(result.log.find("==========CRASH==========", first + 1), std::string::npos) << result.log;
    EXPECT_EQ(result.files.size(), 1u);
}

TEST(CrashReporterDetails, StackOverflowAlsoTellsTheDebugger) {
    cCrashFolder folder;
    sChildResult result = RunCrashingChild(folder, &CrashByRecursionEntry);
    EXPECT_NE(result.debugOutput.find("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\nEXCEPTION_STACK_OVERFLOW occurred\n"
                                      "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"),
              std::string::npos);
}

TEST(CrashReporterDetails, WithoutALogTheDumpGoesToTheWorkingFolder) {
    cCrashFolder folder;
    pid_t child = fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        if (chdir(folder.Path().c_str()) != 0)
            _exit(98);
        InstallCrashHandler();
        CrashByNullWrite();
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    std::vector<std::string> files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsDumpName(files[0])) << files[0];
}

// The whole path as the game takes it: settings, the log opened in the working folder, a crash.
TEST(CrashReporterDetails, TheOpenLogGetsTheSectionAndTheLogFolderTheDump) {
    cCrashFolder folder;
    std::string work = folder.Path() + "/work";
    std::string logs = folder.Path() + "/logs";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    pid_t child = fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        alarm(120);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        if (chdir(work.c_str()) != 0)
            _exit(98);
        InstallCrashHandler();
        cConfig::Instance()->SetValue("short_name", "zt");
        cConfig::Instance()->SetValue("log_directory", logs);
        cLog::Instance()->Open();
        ZT_LOG(0, "before the crash");
        // The working folder changes; the log and the dump still go where they belong.
        if (chdir(folder.Path().c_str()) != 0)
            _exit(98);
        CrashByNullWrite();
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    std::vector<std::string> logFiles = FilesIn(work);
    ASSERT_EQ(logFiles.size(), 1u);
    EXPECT_EQ(logFiles[0], "zt_0.txt");
    std::string log = ReadWhole(work + "/zt_0.txt");
    EXPECT_NE(log.find("\n\nbefore the crash\n==========CRASH==========\n"), std::string::npos) << log;
    EXPECT_NE(StackTraceOf(log).find("CrashByNullWrite"), std::string::npos) << log;
    std::vector<std::string> dumps = FilesIn(logs);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(IsDumpName(dumps[0])) << dumps[0];
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u); // nothing landed in the later working folder
}

TEST(CrashReporterDetails, RejectsACallbackThatIsNotCode) {
    static int notCode = 0;
    EXPECT_FALSE(SetCrashHandler(reinterpret_cast<tCrashCallback>(&notCode)));
    EXPECT_FALSE(platform::IsCrashHandlerInstalled());
}

TEST(CrashReporterDetails, DumpNameCarriesTheLocalTime) {
    char name[64];
    MakeCrashDumpName(platform::CrashTime{2026, 3, 7, 9, 5, 2}, name, sizeof name);
    EXPECT_STREQ(name, "crash_log_20260307-090502.dmp");
}

} // namespace
