#pragma once
// A program a test starts and watches: its output goes to a file of its own, waits end on the thing itself
// (a line it printed, its exit) or at a deadline, and Describe() tells what it said when a test fails.
//
// Built with the sanitizers, the child reports leaks without letting them decide its exit code; the exit
// code seen here then fails (kLeakExitCode) only for leaks with a frame in a module other than the sanitizer
// runtime. A leak whose recorded stack names nothing else (allocated from code the fast unwinder cannot walk,
// such as a driver's generated code or a library built without frame pointers) cannot be matched by the
// suppressions by library name and is not the program's own: it is noted in Describe() and passes. Full
// unwinding would name those libraries, but deadlocks in the unwinder as soon as generated code registers its
// frames. Sanitizer errors the runtime reports without stopping the child fail as kSanitizerExitCode.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/wait.h"

namespace test {

// How long a child may take to reach the next point: a start-up with a window and a GPU device under the
// sanitizers, on a busy two-core machine, takes tens of seconds; alone it takes one.
constexpr std::chrono::milliseconds kChildDeadline = kSlowDeadline;
constexpr int kLeakExitCode = 23;
constexpr int kSanitizerExitCode = 1;

// What a child's sanitizer reports say, from its output.
struct sSanitizerFindings {
    int leaks = 0;        // leak records with a frame in a module other than the sanitizer runtime
    int ignoredLeaks = 0;    // leak records whose frames name no module but the sanitizer runtime
    bool otherError = false; // an error report other than leaks
};
sSanitizerFindings ReadSanitizerReports(const std::string& output);

class cChildProcess {
public:
    cChildProcess();
    // A child still running is killed and reaped.
    ~cChildProcess();
    cChildProcess(const cChildProcess&) = delete;
    cChildProcess& operator=(const cChildProcess&) = delete;

    // Environment changes for the next Start: a value, or unset with nullptr.
    void SetEnv(const std::string& name, const char* value);
    // Files whose text Describe() shows too, such as the program's own log.
    void AddLogFile(const std::string& path) { m_logFiles.push_back(path); }

    // Starts the program in the folder; false with Describe() telling why when it cannot.
    bool Start(const std::string& executable, const std::vector<std::string>& arguments,
               const std::string& folder);

    pid_t GetPid() const { return m_pid; }
    bool IsRunning();
    // The exit code (128 + signal for a signal; kLeakExitCode or kSanitizerExitCode for a clean exit with
    // such findings), or -1 when it still runs after the wait.
    int WaitExit(std::chrono::milliseconds wait = kChildDeadline);
    // Asks it to end as a desktop would (SIGTERM) and waits; kills it when it does not end in time (-1).
    int Stop(std::chrono::milliseconds wait = kChildDeadline);

    // Waits for a whole output line equal to `line`, reading on from the last line taken; false when the
    // child ended without printing it or the wait ran out.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds wait = kChildDeadline);
    // Waits until `ready` is true, checked every few milliseconds; false when the child ended first or the
    // wait ran out.
    template <typename Ready>
    bool WaitFor(Ready ready, std::chrono::milliseconds wait = kChildDeadline);

    // Everything it wrote to stdout and stderr so far.
    std::string Output() const;
    // Pid, state, output and log files, for a failure message; for a child that still runs, also where each
    // of its threads is (through gdb, when the machine has it), so that a hang shows where it hangs.
    std::string Describe();

private:
    bool Poll(std::chrono::steady_clock::time_point deadline);
    std::string ThreadStacks();
    void Reap(int status);

    std::vector<std::pair<std::string, std::string>> m_env; // name, value ("\x01" = unset)
    std::vector<std::string> m_logFiles;
    std::string m_outputPath;
    std::string m_executable;
    pid_t m_pid = -1;
    int m_exitCode = -1;
    size_t m_readOffset = 0;
    std::string m_pending;
    std::string m_error;
    sSanitizerFindings m_findings;
    pid_t m_stacksShownFor = -1; // stacks are taken once per run: Describe() may be called several times
};

template <typename Ready>
bool cChildProcess::WaitFor(Ready ready, std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (ready())
            return true;
        if (!Poll(deadline))
            return ready();
    }
}

} // namespace test
