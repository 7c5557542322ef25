/*
 * Turns a crash context from the platform layer into a dump file and a readable log section. A
 * crash enters through PlatformCallback, passes to CrashExceptionFilter and from there to the
 * stored callback, which is CrashFilter after InstallCrashHandler. CrashFilter writes the dump
 * first, then opens the log and sends lines through CrashLine. The text builders share g_text
 * without a lock, so each result must be used before the next builder runs, and by one thread at a
 * time. SetCrashLogFiles has to run beforehand for the output to reach the log folder and file.
 */
#include "engine/library/debug/crash_reporter.h"

#include <atomic>
#include <cstring>

namespace {

constexpr size_t kTextSize = 1024;
constexpr size_t kMaxLoggedModules = 250;
constexpr size_t kPathSize = 4096;

std::atomic<tCrashCallback> g_callback{nullptr};
char g_text[kTextSize]; // the one buffer every text builder returns
size_t g_nextFrame = 0; // the stack walk's position for GetNextStackTraceString
char g_logFilePath[kPathSize];
char g_logDirectory[kPathSize];
std::atomic<bool> g_logFilesSet{false};
int g_logDescriptor = -1; // open only while CrashFilter writes
// One slot beyond the logged limit; LogLoadedModules cuts a count of 251 back to 250.
platform::CrashModule g_modules[kMaxLoggedModules + 1];

void PlatformCallback(const platform::CrashContext& context) {
    CrashExceptionFilter(&context);
}

// One level-0 log line of the crash section: to the log file and to the debugger channel.
void CrashLine(const char* text) {
    size_t length = strlen(text);
    platform::WriteCrashFile(g_logDescriptor, text, length);
    platform::WriteCrashFile(g_logDescriptor, "\n", 1);
    platform::WriteDebugOutput(text);
    platform::WriteDebugOutput("\n");
}

// Appends "name()+0012 byte(s)" (or "name " at displacement 0) for the address; false when no symbol.
bool AppendSymbol(platform::SafeText& text, const platform::CrashContext& context, uint64_t address,
                  bool returnAddress) {
    const platform::CrashModule* module = platform::FindModule(context.modules, context.moduleCount, address);
    if (!module)
        return false;
    // A return address may lie just past a call that never returns, at the start of the next function:
    // look up the call itself.
    uint64_t lookup = returnAddress ? address - 1 : address;
    char name[512];
    uint64_t displacement = 0;
    if (!platform::FindSymbol(*module, lookup, name, sizeof name, &displacement))
        return false;
    // Undoes the step back made for the lookup, so the printed offset belongs to the real return
    // address. With a function at 0x1000 and a return address of 0x1050, the lookup of 0x104F
    // gives 79, and the line shows "+0080".
    if (returnAddress)
        ++displacement;
    text.Append(", ");
    if (name[0] != '\0' && text.Room() < strlen(name)) {
        // Cut to fit, and nothing follows it.
        text.Append(name);
        return true;
    }
    // After the increment above a return address has at least 1 here, so the form without an
    // offset appears just for an exact address at the very start of a symbol.
    if (displacement != 0)
        text.Append(name).Append("()+").Dec(int64_t(displacement), 4).Append(" byte(s)");
    else
        text.Append(name).Char(' ');
    return true;
}

const char* FrameString(unsigned options, const platform::CrashContext* context, size_t index) {
    if (!context || index >= context->frameCount)
        return nullptr;
    uint64_t address = context->frames[index];
    const platform::CrashModule* module =
        platform::FindModule(context->modules, context->moduleCount, address);
    // An address outside the known modules ends the walk just as running out of frames does, since
    // callers stop at the first null.
    if (!module)
        return nullptr;
    platform::SafeText text(g_text, sizeof g_text);
    text.Hex(context->codeSegment, 4).Char(':').Hex(address, 8);
    if (options & STACK_TRACE_MODULE)
        text.Char(' ').Append(platform::ModuleBaseName(module->path));
    // Frame 0 is looked up exactly as it stands; the later ones are treated as return addresses.
    if (options & STACK_TRACE_SYMBOL)
        AppendSymbol(text, *context, address, index > 0);
    return g_text;
}

} // namespace

void InstallCrashHandler() {
    SetCrashHandler(&CrashFilter);
}

void UninstallCrashHandler() {
    SetCrashHandler(nullptr);
}

bool SetCrashHandler(tCrashCallback callback) {
    if (!callback) {
        // Cleared before the platform handler is removed: a crash between the two steps finds no
        // callback and CrashExceptionFilter returns 0.
        g_callback.store(nullptr);
        platform::SetCrashCallback(nullptr);
        return true;
    }
    if (!platform::IsCodeAddress(reinterpret_cast<const void*>(callback)))
        return false;
    // Stored before the platform is told, so a crash right after registration already finds its
    // callback. The platform gets PlatformCallback instead, which drops the callback's int result.
    g_callback.store(callback);
    return platform::SetCrashCallback(&PlatformCallback);
}

void SetCrashLogFiles(const char* logFilePath, const char* logDirectory) {
    // Cleared first so a crash meanwhile sees either nothing or whole texts.
    g_logFilesSet.store(false);
    // A null argument becomes an empty text, which CrashFilter treats the same as no path given.
    platform::SafeText(g_logFilePath, sizeof g_logFilePath).Append(logFilePath ? logFilePath : "");
    platform::SafeText(g_logDirectory, sizeof g_logDirectory).Append(logDirectory ? logDirectory : "");
    g_logFilesSet.store(true);
}

int CrashExceptionFilter(const platform::CrashContext* context) {
    // The banner goes to the debugger channel before the callback is looked up, so it appears even
    // when none is set.
    if (context && std::strcmp(context->name, "EXCEPTION_STACK_OVERFLOW") == 0) {
        platform::WriteDebugOutput("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        platform::WriteDebugOutput("EXCEPTION_STACK_OVERFLOW occurred\n");
        platform::WriteDebugOutput("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    }
    tCrashCallback callback = g_callback.load();
    if (!callback)
        return 0;
    return callback(context);
}

const char* GetFaultReason(const platform::CrashContext* context) {
    if (!context)
        return nullptr;
    platform::SafeText text(g_text, sizeof g_text);
    const platform::CrashModule* module =
        platform::FindModule(context->modules, context->moduleCount, context->programCounter);
    text.Append(platform::ModuleBaseName(context->programPath ? context->programPath : ""))
        .Append(" caused an ")
        .Append(context->name)
        .Append(" in module ")
        .Append(module ? platform::ModuleBaseName(module->path) : "<UNKNOWN>")
        .Append(" at ")
        .Hex(context->codeSegment, 4)
        .Char(':')
        .Hex(context->programCounter, 8);
    AppendSymbol(text, *context, context->programCounter, false);
    return g_text;
}

const char* GetRegisterString(const platform::CrashContext* context) {
    if (!context)
        return nullptr;
    platform::SafeText text(g_text, sizeof g_text);
    size_t onLine = 0;
    for (size_t i = 0; i < context->registerCount; ++i) {
        const platform::CrashRegister& entry = context->registers[i];
        // Five to a line; the short segment registers start a line of their own.
        bool segment = entry.digits < 8;
        // True at the change from wide to short registers. With 17 wide registers followed by
        // segments, the lines hold 5, 5, 5 and 2, then the segments begin a new line, again five
        // at most.
        bool firstSegment = segment && (i == 0 || context->registers[i - 1].digits >= 8);
        if (onLine == 5 || (firstSegment && onLine > 0)) {
            text.Char('\n');
            onLine = 0;
        } else if (onLine > 0) {
            text.Append("  ");
        }
        // The name field may fill its array with no terminator, so it is copied into a buffer one
        // byte longer and ended there.
        char name[sizeof entry.name + 1];
        memcpy(name, entry.name, sizeof entry.name);
        name[sizeof entry.name] = '\0';
        text.Append(name).Char('=').Hex(entry.value, entry.digits);
        ++onLine;
    }
    return g_text;
}

const char* GetFirstStackTraceString(unsigned options, const platform::CrashContext* context) {
    g_nextFrame = 0;
    const char* text = FrameString(options, context, g_nextFrame);
    // The position moves on only after a success, so once the walk has ended, further calls with
    // the same context keep returning null.
    if (text)
        ++g_nextFrame;
    return text;
}

// Continues from the shared position, so GetFirstStackTraceString must have started the walk with
// the same context.
const char* GetNextStackTraceString(unsigned options, const platform::CrashContext* context) {
    const char* text = FrameString(options, context, g_nextFrame);
    if (text)
        ++g_nextFrame;
    return text;
}

bool GetLoadedModules(int processId, size_t room, platform::CrashModule* modules, size_t* count) {
    return platform::ReadLoadedModules(processId, modules, room, count);
}

void LogLoadedModules() {
    size_t count = 0;
    // A failed call that still delivered some modules is not reported as a failure; those modules
    // are listed.
    if (!GetLoadedModules(0, kMaxLoggedModules + 1, g_modules, &count) && count == 0) {
        CrashLine("Failed getting loaded modules for this process!");
    } else {
        if (count > kMaxLoggedModules)
            count = kMaxLoggedModules;
        for (size_t i = 0; i < count; ++i) {
            // The extra 32 bytes cover the 5-character prefix, up to 16 hex digits and the
            // 3-character separator, 24 in all, so a full-length path still fits.
            char line[sizeof g_modules[i].path + 32];
            platform::SafeText text(line, sizeof line);
            text.Append("   0x").Hex(g_modules[i].base, 8).Append(" - ").Append(g_modules[i].path);
            CrashLine(line);
        }
    }
    CrashLine("");
}

// Zero padding keeps the fields at fixed width: month 3 and day 5 give "0305". With a four-digit
// year the name has 29 characters, well within CrashFilter's 64-byte buffer.
void MakeCrashDumpName(const platform::CrashTime& time, char* name, size_t room) {
    platform::SafeText text(name, room);
    text.Append("crash_log_")
        .Dec(time.year, 4)
        .Dec(time.month, 2)
        .Dec(time.day, 2)
        .Char('-')
        .Dec(time.hour, 2)
        .Dec(time.minute, 2)
        .Dec(time.second, 2)
        .Append(".dmp");
}

int CrashFilter(const platform::CrashContext* context) {
    if (!context)
        return 0;
    bool haveLog = g_logFilesSet.load();
    platform::CrashTime time = platform::CrashTimeOf(context->unixTime, context->utcOffsetSeconds);

    // The dump goes into the log folder; without one, into the working folder beside the log files.
    char path[kPathSize + 64];
    platform::SafeText dumpPath(path, sizeof path);
    if (haveLog && g_logDirectory[0] != '\0') {
        dumpPath.Append(g_logDirectory);
        // Length() - 1 is valid because the folder was checked to be non-empty above.
        if (dumpPath.Text()[dumpPath.Length() - 1] != '/')
            dumpPath.Char('/');
    }
    char name[64];
    MakeCrashDumpName(time, name, sizeof name);
    dumpPath.Append(name);
    // Written ahead of the log section, so the dump does not depend on the module listing and
    // symbol lookups that follow.
    platform::WriteCrashDump(path, *context);

    // With no log path the descriptor stays -1, and the lines still go to the debugger channel.
    g_logDescriptor = haveLog && g_logFilePath[0] != '\0' ? platform::OpenCrashFile(g_logFilePath, true) : -1;
    CrashLine("==========CRASH==========");
    char line[64];
    platform::SafeText date(line, sizeof line);
    date.Append("Date: ")
        .Dec(time.month, 2)
        .Char('-')
        .Dec(time.day, 2)
        .Char('-')
        .Dec(time.year % 100, 2)
        .Char(' ')
        .Dec(time.hour, 2)
        .Char(':')
        .Dec(time.minute, 2)
        .Char(':')
        .Dec(time.second, 2);
    CrashLine(line);
    LogLoadedModules();
    if (const char* reason = GetFaultReason(context))
        CrashLine(reason);
    if (context->detail[0] != '\0') {
        // Reuses g_text, which is possible because the fault reason has already been logged.
        platform::SafeText detail(g_text, sizeof g_text);
        detail.Append("Uncaught exception: ").Append(context->detail);
        CrashLine(g_text);
    }
    if (const char* registers = GetRegisterString(context))
        CrashLine(registers);
    CrashLine("Stack trace (DBGHELP.dll):");
    // Each frame is logged before the next call overwrites the buffer that holds it.
    for (const char* frame = GetFirstStackTraceString(STACK_TRACE_ALL, context); frame;
         frame = GetNextStackTraceString(STACK_TRACE_ALL, context))
        CrashLine(frame);
    platform::CloseCrashFile(g_logDescriptor);
    g_logDescriptor = -1;
    return 1;
}
