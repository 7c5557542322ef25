#pragma once
// The crash reporter: when the process dies of a fault, an abort, an uncaught exception or a pure virtual
// call, it writes a dump file next to the log files and appends a crash section to the log (date, loaded
// modules, fault description, registers, stack trace), then the process ends with the crash's own status.
//
// Everything on the crash path runs inside a signal handler: texts are built in one shared fixed buffer
// (each builder call overwrites it), files are written raw, nothing allocates or locks. No report program
// is started: a crashed process should start nothing.

#include <cstddef>

#include "platform/crash.h"

// The crash callback; returns the filter result (1: handled, the process ends).
using tCrashCallback = int (*)(const platform::CrashContext* context);

// Bits of the stack-trace options.
enum eStackTraceOption : unsigned {
    STACK_TRACE_PARAMETERS = 1, // not available here: arguments travel in registers
    STACK_TRACE_MODULE = 2,
    STACK_TRACE_SYMBOL = 4,
    STACK_TRACE_SOURCE_LINE = 8, // not available: no line tables are read on the crash path
    STACK_TRACE_ALL = 15,
};

// Installs CrashFilter as the crash callback (run first thing in main).
void InstallCrashHandler();
// Removes the callback and restores the previous handlers (run last at exit).
void UninstallCrashHandler();

// False (and nothing changes) when the callback is not code of this process; null removes the callback.
bool SetCrashHandler(tCrashCallback callback);

// Where the crash section and the dump go: the open log file and the log folder. The log calls it when it
// opens its file; the texts are copied, so the crash path needs no allocation.
void SetCrashLogFiles(const char* logFilePath, const char* logDirectory);

int CrashExceptionFilter(const platform::CrashContext* context);

// Text builders: the result lives in the shared buffer until the next call; null when there is no context.
const char* GetFaultReason(const platform::CrashContext* context);
const char* GetRegisterString(const platform::CrashContext* context);
const char* GetFirstStackTraceString(unsigned options, const platform::CrashContext* context);
const char* GetNextStackTraceString(unsigned options, const platform::CrashContext* context);

// The modules of a process (0: this one); false when there are more than `room`.
bool GetLoadedModules(int processId, size_t room, platform::CrashModule* modules, size_t* count);
// Writes "   0x<base> - <path>" per module (at most 250) and an empty line to the crash log.
void LogLoadedModules();

// The game's crash callback: dump file, then the crash section of the log.
int CrashFilter(const platform::CrashContext* context);

// The dump file name for a local time: "crash_log_YYYYMMDD-HHMMSS.dmp".
void MakeCrashDumpName(const platform::CrashTime& time, char* name, size_t room);
