/*
 * Runs one child at a time with stdout and stderr sent to a temporary file, which the line wait,
 * the sanitizer verdict and the failure text all read back. Start forks and learns through a pipe
 * whether the exec worked. After that the waits, Stop and Describe go through IsRunning, which
 * notices the child's end and hands its status to Reap. Reap sets the exit code and clears m_pid,
 * so a positive m_pid means a child not yet collected.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace test {

namespace {

// Stands for removal in the list of changes, so that an empty value remains a real setting.
const char kUnset[] = "\x01";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Long outputs keep their end, where the failure usually is.
std::string Tail(const std::string& text, size_t limit = 20000) {
    if (text.size() <= limit)
        return text;
    // With the default limit, 25000 bytes become "[... 5000 bytes before]" and the last 20000.
    return "[... " + std::to_string(text.size() - limit) + " bytes before]\n" + text.substr(text.size() - limit);
}

// This process's environment with the changes applied, as "NAME=value" entries.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    for (const auto& [name, value] : changes) {
        // The '=' is part of the prefix so that changing PATH leaves PATHEXT alone. Matching
        // entries are erased first, including one added by an earlier change, so the last change
        // to a name wins.
        std::string prefix = name + "=";
        for (size_t i = 0; i < entries.size();) {
            if (entries[i].compare(0, prefix.size(), prefix) == 0)
                entries.erase(entries.begin() + static_cast<long>(i));
            else
                ++i;
        }
        if (value != kUnset)
            entries.push_back(prefix + value);
    }
    return entries;
}

// Frames name their module in brackets, so leaks can be told apart by where they were allocated.
const char kSanitizerOptions[] = ":halt_on_error=0:stack_trace_format='    #%n %p %F %L [%m]'";

bool IsSanitizerRuntime(const std::string& module) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken as the
    // name. The prefixes stop at a dot, which lets libasan.so.8 match whatever its version.
    std::string name = module.substr(module.rfind('/') + 1);
    for (const char* runtime : {"libasan.", "libubsan.", "liblsan.", "libtsan.", "libclang_rt."})
        if (name.compare(0, std::strlen(runtime), runtime) == 0)
            return true;
    return false;
}

} // namespace

// Works as a small state machine: a leak header opens a record, the '#' lines after it are judged
// as its frames, and a blank or other ordinary line closes and counts it. A single frame from a
// module other than the runtime makes the whole record the program's own.
sSanitizerFindings ReadSanitizerReports(const std::string& output) {
    sSanitizerFindings findings;
    std::istringstream lines(output);
    std::string line;
    bool inLeak = false, leakIsOwn = false;
    auto endLeak = [&] {
        if (inLeak)
            ++(leakIsOwn ? findings.leaks : findings.ignoredLeaks);
        inLeak = false;
    };
    while (std::getline(lines, line)) {
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: ThreadSanitizer") != std::string::npos ||
            line.find("WARNING: ThreadSanitizer") != std::string::npos ||
            line.find(": runtime error: ") != std::string::npos) {
            findings.otherError = true;
        } else if (line.rfind("Direct leak of ", 0) == 0 || line.rfind("Indirect leak of ", 0) == 0) {
            endLeak();
            inLeak = true;
            leakIsOwn = false;
        } else if (inLeak && line.find_first_not_of(' ') != std::string::npos &&
                   line[line.find_first_not_of(' ')] == '#') {
            size_t open = line.rfind(" [");
            if (open != std::string::npos && line.back() == ']') {
                // Drops the " [" and the final "]": for " [/build/zt]" alone, open is 0 and the
                // size is 12, so 9 characters from index 2 give "/build/zt". This shape comes from
                // stack_trace_format in kSanitizerOptions; the two must change together.
                std::string module = line.substr(open + 2, line.size() - open - 3);
                // A frame outside every module prints "<null>" here.
                if (!module.empty() && module != "<null>" && !IsSanitizerRuntime(module))
                    leakIsOwn = true;
            } else {
                leakIsOwn = true; // a frame in another format: keep the report's verdict
            }
        } else {
            endLeak();
        }
    }
    // Counts a record still open when the output ends without a closing line.
    endLeak();
    return findings;
}

cChildProcess::cChildProcess() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/zt_child_XXXXXX";
    // mkstemp fills in the X's in place and creates the file. Only the name is kept, as Start
    // opens the file again; on failure m_outputPath stays empty and Start refuses to run.
    int fd = mkstemp(&pattern[0]);
    if (fd >= 0) {
        close(fd);
        m_outputPath = pattern;
    }
}

cChildProcess::~cChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        // Collects the killed child so that no zombie stays behind; nobody will read its result,
        // so Reap is not needed.
        waitpid(m_pid, &status, 0);
    }
    if (!m_outputPath.empty())
        unlink(m_outputPath.c_str());
}

void cChildProcess::SetEnv(const std::string& name, const char* value) {
    // Start copies this list without clearing it, so a change also holds for later runs of the
    // same object.
    m_env.emplace_back(name, value ? value : kUnset);
}

bool cChildProcess::Start(const std::string& executable, const std::vector<std::string>& arguments,
                          const std::string& folder) {
    m_executable = executable;
    if (m_pid > 0) {
        m_error = "already running";
        return false;
    }
    if (m_outputPath.empty()) {
        m_error = "no file for the output";
        return false;
    }
    // Everything is prepared before the fork: in the child of a threaded test only calls that take no lock
    // are safe.
    int output = open(m_outputPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (output < 0) {
        m_error = "cannot open " + m_outputPath + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::pair<std::string, std::string>> changes = m_env;
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string asan = inherited ? inherited : "";
    for (const auto& [name, value] : m_env)
        if (name == "ASAN_OPTIONS")
            asan = value == kUnset ? "" : value;
    // Goes in last, so Environment drops other ASAN_OPTIONS entries in favour of this one. The
    // inherited or requested options come first in the string, and the settings the report parser
    // needs follow them.
    changes.emplace_back("ASAN_OPTIONS", asan + kSanitizerOptions);
    std::vector<std::string> environment = Environment(changes);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    int failed[2];
    // Tells a failed exec from a good one: a successful exec closes the child's write end, so the
    // parent reads 0 bytes, while a failure sends errno as one whole int.
    if (pipe2(failed, O_CLOEXEC) != 0) {
        close(output);
        m_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }

    pid_t child = fork();
    if (child == 0) {
        int error = 0;
        // The copies made by dup2 do not carry O_CLOEXEC, so they stay open across the exec. Both
        // share one file offset, so neither stream overwrites the other.
        if (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
            error = errno;
        else if (!folder.empty() && chdir(folder.c_str()) != 0)
            error = errno;
        if (!error) {
            execve(executable.c_str(), argv.data(), envp.data());
            error = errno;
        }
        // The parent reads why it failed; the pipe closes by itself on a successful exec.
        (void)!write(failed[1], &error, sizeof error);
        // _exit skips the exit handlers and the buffered stdio text copied from the parent, which
        // exit would run and write a second time.
        _exit(127);
    }
    close(output);
    // The parent's own write end has to be closed, or the read below would never see the end of
    // the pipe after a successful exec.
    close(failed[1]);
    if (child < 0) {
        close(failed[0]);
        m_error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    m_pid = child;
    m_exitCode = -1;
    // O_TRUNC emptied the output of the previous run, so the reading position and the unfinished
    // line start over too.
    m_readOffset = 0;
    m_pending.clear();
    int error = 0;
    ssize_t got;
    while ((got = read(failed[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(failed[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        m_error = "cannot start " + executable + " in " + folder + ": " + std::strerror(error);
        // Collects the child, which ends with 127. Reap sets m_error only for exit code 0, so the
        // reason stored above survives.
        WaitExit(std::chrono::milliseconds(kChildDeadline));
        return false;
    }
    return true;
}

void cChildProcess::Reap(int status) {
    // A signal is reported as 128 plus its number, so SIGTERM (15) gives 143.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once collected, the pid may be given to another process, so no later kill or waitpid may use
    // it.
    m_pid = -1;
    m_findings = ReadSanitizerReports(Output());
    // Findings replace only exit code 0: a program that leaks and exits with 3 keeps its 3. Other
    // errors are checked first and win over leaks when both occur.
    if (m_exitCode == 0 && m_findings.otherError) {
        m_exitCode = kSanitizerExitCode;
        m_error = "a sanitizer reported an error";
    } else if (m_exitCode == 0 && m_findings.leaks) {
        m_exitCode = kLeakExitCode;
        m_error = "LeakSanitizer found " + std::to_string(m_findings.leaks) + " leaks of the program's own";
    }
}

bool cChildProcess::IsRunning() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG waitpid returns 0 at once while the child runs. It returns the pid a single
    // time, so the status must be passed to Reap here.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        Reap(status);
    return m_pid > 0;
}

bool cChildProcess::Poll(std::chrono::steady_clock::time_point deadline) {
    // False means either that the child ended or that time ran out; WaitExit asks IsRunning again
    // to tell which.
    if (!IsRunning() || std::chrono::steady_clock::now() >= deadline)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

int cChildProcess::WaitExit(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (Poll(deadline)) {
    }
    // Collected codes are 0 or more, so -1 can only mean still running, which Stop relies on.
    return IsRunning() ? -1 : m_exitCode;
}

int cChildProcess::Stop(std::chrono::milliseconds wait) {
    if (!IsRunning())
        return m_exitCode;
    kill(m_pid, SIGTERM);
    if (WaitExit(wait) != -1)
        return m_exitCode;
    m_error = "did not end within " + std::to_string(wait.count() / 1000) + " s of SIGTERM; killed";
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Records the real end, 137 for SIGKILL, while the return value stays -1 to show that SIGTERM
    // was not enough.
    Reap(status);
    return -1;
}

bool cChildProcess::WaitForLine(const std::string& line, std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Read what is new before looking at the state, so that lines printed just before the end count.
        bool running = IsRunning();
        std::ifstream in(m_outputPath, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_readOffset));
        std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_readOffset += fresh.size();
        m_pending += fresh;
        size_t end;
        // Takes whole lines only; text after the last newline waits in m_pending for the next
        // read. With "a\nb\nc" and a wait for "b", "a" is dropped, "b" matches and "c" is kept.
        // Lines passed over are gone for later calls, so waits must follow the order of printing.
        while ((end = m_pending.find('\n')) != std::string::npos) {
            bool match = m_pending.compare(0, end, line) == 0 && end == line.size();
            m_pending.erase(0, end + 1);
            if (match)
                return true;
        }
        if (!running || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string cChildProcess::Output() const { return ReadWhole(m_outputPath); }

std::string cChildProcess::ThreadStacks() {
    if (m_stacksShownFor == m_pid)
        return "--- its threads: shown above ---\n";
    // Keyed by pid, so a new run with a new pid gets its own stacks.
    m_stacksShownFor = m_pid;
    // gdb attaches, prints and detaches; the child runs on. A machine without gdb only says so.
    std::string command = "command -v gdb >/dev/null 2>&1 && timeout 120 gdb -p " + std::to_string(m_pid) +
                          " -batch -nx -ex 'thread apply all bt 40' 2>&1 | grep -v '^\\[New Thread'";
    std::string stacks;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            stacks += buffer;
        pclose(pipe);
    }
    if (stacks.empty())
        stacks = "(no stacks: gdb is not installed or could not attach)\n";
    return "--- its threads ---\n" + Tail(stacks, 40000);
}

std::string cChildProcess::Describe() {
    std::string text = m_executable.empty() ? std::string("child never started") : m_executable;
    // Asked before the rest is put together, because it may call Reap, which fills in the exit
    // code, error and findings used below.
    bool running = IsRunning();
    if (running)
        text += " (pid " + std::to_string(m_pid) + ", still running)";
    else if (m_exitCode >= 128)
        text += " (ended by signal " + std::to_string(m_exitCode - 128) + ")";
    else if (m_exitCode >= 0)
        text += " (exit code " + std::to_string(m_exitCode) + ")";
    if (!m_error.empty())
        text += ": " + m_error;
    if (m_findings.ignoredLeaks)
        text += "\n(" + std::to_string(m_findings.ignoredLeaks) +
                " leak reports ignored: their stacks name no module but the sanitizer runtime)";
    text += "\n--- its output ---\n" + Tail(Output());
    for (const std::string& path : m_logFiles) {
        std::ifstream probe(path);
        text += "--- " + path + (probe ? " ---\n" + Tail(ReadWhole(path)) : std::string(" (none) ---\n"));
    }
    if (running)
        text += ThreadStacks();
    return text;
}

} // namespace test
