#pragma once
// The one process-wide log. Each message becomes one line in this run's log file and one line on
// standard error (the debugger output). Levels: 0 plain, 1 warning, 2 error, 3 fatal (ends the process).

#include <cstdarg>
#include <string>

#include "source/singleton.h"
#include "source/thread.h"

class cFileStream;

class cLog : public Singletone<cLog> {
public:
    // Exit code of the process after a level-3 message.
    static constexpr int kFatalExitCode = 3;
    // Longest message; longer output is cut there.
    static constexpr size_t kMaxMessage = 999;

    cLog();
    ~cLog() override;

    // The location is kept per thread, so reports from several threads never borrow each other's.
    void SetLocation(int level, const char* file, int line);
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintV(const char* format, va_list args);
    // Builds the file and debugger lines for the calling thread's level and writes both under the lock.
    void Write(const std::string& message);
    // Appends text to the open log file; nothing before Open or without a file.
    void WriteToFile(const std::string& text);

    // Opens this run's log file (working folder, else the log folder) and writes the opening banner.
    void Open();
    // Rotates the old log files in the working folder and returns the name for this run.
    std::string MakeFileName(const std::string& shortName);
    std::string GetLogDirectory();

    bool IsOpened() const { return m_opened; }
    // Path of the open log file (empty when none could be created).
    const std::string& GetFilePath() const { return m_filePath; }

    // What ZT_LOG calls: location and message as one locked report. After the log has been destroyed
    // lines reach standard error only.
    static void Report(int level, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Keeps at most four old files named short + "_" + digits + ".txt" in the folder ("" for the working
    // folder), numbered from 0 without gaps, and returns a free name for the next one.
    static std::string RotateLogFiles(const std::string& folder, const std::string& shortName);

private:
    void WriteLocked(int level, const char* file, int line, const char* message);
    void WriteClosingBanner();

    std::string m_shortName;
    std::string m_filePath;
    bool m_opened = false;
    cFileStream* m_stream = nullptr;
    cCriticalSection m_lock;
};

#define ZT_LOG(level, ...) cLog::Report((level), __FILE__, __LINE__, __VA_ARGS__)
