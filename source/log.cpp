/*
 * Formats messages and writes each in one form to this run's log file and in another to standard
 * error. Report records the location for the calling thread and passes it with the text to
 * WriteLocked, which writes both forms under one lock; Print, PrintV and Write use the location
 * last set on their thread. Nothing reaches the file until Open has rotated the old logs and
 * created a new one. A level of 3 or more ends the process once its message is written.
 */
#include "source/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/library/debug/crash_reporter.h"
#include "platform/files.h"
#include "source/config.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/file_system.h"

namespace {

// The file name is kept as a pointer, not copied, so it must outlive its use, as the literal from
// __FILE__ does. A thread that has set no location logs at level 0.
struct sLocation {
    int level = 0;
    const char* file = "";
    int line = 0;
};

thread_local sLocation t_location;

// Set once the log is gone: later reports must not bring a new, never-destroyed log to life.
std::atomic<bool> g_logDestroyed{false};

// The message, cut to the longest allowed.
std::string Format(const char* format, va_list args) {
    // One more than the longest message, for the terminating zero.
    char buffer[cLog::kMaxMessage + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the whole text would need, even when it cut it. For 1500
    // characters the minimum gives 999, which keeps the copy inside the buffer.
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), cLog::kMaxMessage));
}

void BuildLines(int level, const char* file, int line, const std::string& message, std::string& fileLine,
                std::string& debugLine) {
    char prefix[64];
    const char* source = file ? file : "";
    switch (level) {
    case 0:
        fileLine = message + "\n";
        debugLine = fileLine;
        break;
    case 1:
        debugLine = "Warning: " + message;
        fileLine = debugLine + "!\n";
        debugLine += "\n";
        break;
    case 2:
        std::snprintf(prefix, sizeof prefix, "(%i): Error: ", line);
        debugLine = source + std::string(prefix) + message;
        fileLine = debugLine + "!\n";
        debugLine += "\n";
        break;
    default:
        std::snprintf(prefix, sizeof prefix, "(%i): PROGRAM ABORTING! ", line);
        fileLine = source + std::string(prefix) + message + "\n";
        debugLine = fileLine;
        break;
    }
}

void WriteDebugger(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Report may call _Exit straight after this, so the line has to be out by then.
    std::fflush(stderr);
}

// The date and time in the 24-character asctime form, without its line end.
std::string DateTime() {
    std::string text = GetDateTimeString();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Folds ASCII letters only, whatever the locale. A string too short to hold b at the offset does
// not match, which keeps the loop within a.
bool EqualsIgnoringCase(const std::string& a, size_t offset, const std::string& b) {
    if (a.size() < offset + b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i) {
        char x = a[offset + i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The number of a log file name short + "_" + digits + ".txt"; -1 for any other name.
long LogNumber(const std::string& name, const std::string& shortName) {
    std::string prefix = shortName + "_";
    // The 5 stands for at least one digit and the four characters of ".txt". For "game_12.txt" the
    // prefix takes 5 characters, digitsEnd is 7, and the two digits between them give 12.
    if (!EqualsIgnoringCase(name, 0, prefix) || name.size() < prefix.size() + 5)
        return -1;
    size_t digitsEnd = name.size() - 4;
    if (!EqualsIgnoringCase(name, digitsEnd, ".txt"))
        return -1;
    size_t digits = digitsEnd - prefix.size();
    // Nine digits reach 999999999 at most, which fits even a 32-bit long.
    if (digits == 0 || digits > 9)
        return -1;
    long number = 0;
    for (size_t i = prefix.size(); i < digitsEnd; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The crash reporter opens the files by name later, perhaps from another current folder.
std::string Absolute(const std::string& path) {
    // An empty path stays empty, so that a log without a file is not reported as the current
    // folder.
    if (path.empty() || path[0] == '/')
        return path;
    return InFolder(platform::GetCurrentFolder(), path);
}

} // namespace

cLog::cLog() {
    // A newly built log takes reports again, even after an earlier one was destroyed.
    g_logDestroyed.store(false);
}

cLog::~cLog() {
    {
        cCriticalSectionLock lock(m_lock);
        WriteClosingBanner();
        delete m_stream;
        m_stream = nullptr;
        m_opened = false;
    }
    // From here on Report no longer asks for the instance.
    g_logDestroyed.store(true);
}

void cLog::WriteClosingBanner() {
    if (m_opened)
        WriteToFile("\n======== " + m_shortName + " Log end: " + DateTime() + " ========\n");
}

void cLog::SetLocation(int level, const char* file, int line) {
    t_location.level = level;
    t_location.file = file ? file : "";
    t_location.line = line;
}

void cLog::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void cLog::PrintV(const char* format, va_list args) {
    Write(Format(format, args));
}

void cLog::Write(const std::string& message) {
    WriteLocked(t_location.level, t_location.file, t_location.line, message.c_str());
}

void cLog::WriteLocked(int level, const char* file, int line, const char* message) {
    std::string fileLine, debugLine;
    BuildLines(level, file, line, message, fileLine, debugLine);
    // The lines are built before the lock is taken; holding it over both writes keeps the file and
    // standard error in the same order.
    cCriticalSectionLock lock(m_lock);
    WriteToFile(fileLine);
    WriteDebugger(debugLine);
    if (level >= 3) {
        // Other threads may still run: end here, without the singletons' destructors.
        WriteClosingBanner();
        // _Exit need not flush stdio buffers, so all open output streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(kFatalExitCode);
    }
}

void cLog::WriteToFile(const std::string& text) {
    // Without a file nothing is written: reopening per line would report its own failure through the
    // log, line after line.
    if (text.empty() || !m_opened || !m_stream)
        return;
    // WriteLocked, Open and the destructor already hold this lock when they get here, so it must
    // be one that the same thread can enter again.
    cCriticalSectionLock lock(m_lock);
    m_stream->Write(text.data(), static_cast<uint32_t>(std::min<size_t>(text.size(), 0xFFFFFFFFu)));
}

std::string cLog::RotateLogFiles(const std::string& folder, const std::string& shortName) {
    std::vector<platform::sDirEntry> entries;
    platform::ListFolder(InFolder(folder, shortName + "_*.txt"), entries);
    struct sOld {
        long number;
        std::string name;
    };
    std::vector<sOld> logs;
    for (const platform::sDirEntry& entry : entries) {
        // A folder named like a log is passed over.
        long number = entry.isFolder ? -1 : LogNumber(entry.name, shortName);
        if (number >= 0)
            logs.push_back({number, entry.name});
    }
    // Sorts by number, since by name 10 would come before 9. Names such as game_1 and game_01
    // share a number and fall back to the name.
    std::sort(logs.begin(), logs.end(), [](const sOld& a, const sOld& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    // Drops the lowest numbers until four are left, which with the new log makes five. From files
    // 0 to 4, file 0 goes, 1 to 4 become 0 to 3, and the new one is 4.
    while (logs.size() >= 5) {
        platform::DeleteFile(InFolder(folder, logs.front().name));
        logs.erase(logs.begin());
    }
    // Runs upwards so that each rename frees the name the next one needs.
    for (size_t i = 0; i < logs.size(); ++i) {
        std::string target = shortName + "_" + std::to_string(i) + ".txt";
        if (logs[i].name == target)
            continue;
        // Never replace a file: a name still taken ends the renumbering.
        if (platform::PathExists(InFolder(folder, target)))
            break;
        platform::RenameFile(InFolder(folder, logs[i].name), InFolder(folder, target));
    }
    size_t n = logs.size();
    std::string name = shortName + "_" + std::to_string(n) + ".txt";
    // Steps over names still taken, for instance when the renumbering ended early.
    for (size_t tries = 0; tries < 1000 && platform::PathExists(InFolder(folder, name)); ++tries)
        name = shortName + "_" + std::to_string(++n) + ".txt";
    return name;
}

std::string cLog::MakeFileName(const std::string& shortName) {
    return RotateLogFiles("", shortName);
}

std::string cLog::GetLogDirectory() {
    return cConfig::Instance()->GetValue("log_directory");
}

void cLog::Open() {
    std::string directory = cConfig::Instance()->GetValue("log_directory");
    std::string shortName = cConfig::Instance()->GetValue("short_name");
    const int access = platform::kAccessRead | platform::kAccessWrite;
    // A new file every run: an existing log is never truncated.
    std::string path = MakeFileName(shortName);
    // The working folder comes first; the configured folder is rotated and tried only when no file
    // could be created here.
    cFileStream* stream = new cFileStream(path, platform::kCreateNew, access, platform::kShareRead);
    if (!stream->IsOpen()) {
        delete stream;
        path = InFolder(directory, RotateLogFiles(directory, shortName));
        stream = new cFileStream(path, platform::kCreateNew, access, platform::kShareRead);
        if (!stream->IsOpen()) {
            delete stream;
            stream = nullptr;
            path.clear();
        }
    }
    // Rotation and file creation happen before the lock; it covers the exchange of the stream, so
    // a second Open replaces the earlier file.
    cCriticalSectionLock lock(m_lock);
    delete m_stream;
    m_stream = stream;
    m_shortName = shortName;
    m_filePath = path;
    // Tells that Open has run, not that a file exists, which is why WriteToFile tests the stream
    // too.
    m_opened = true;
    SetCrashLogFiles(Absolute(path).c_str(), Absolute(directory).c_str());
    WriteToFile("======== " + m_shortName + " Log: " + DateTime() + " ========\n\n");
}

void cLog::Report(int level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    if (g_logDestroyed.load()) {
        std::string fileLine, debugLine;
        BuildLines(level, file, line, message, fileLine, debugLine);
        WriteDebugger(debugLine);
        if (level >= 3)
            std::_Exit(kFatalExitCode);
        return;
    }
    cLog* log = Instance();
    // Kept for later Print calls on this thread; WriteLocked gets the location as arguments.
    log->SetLocation(level, file, line);
    log->WriteLocked(level, file, line, message.c_str());
}
