// The crash handler: fatal signals arrive on a per-thread alternate stack (so a stack overflow can still be
// reported), the context is captured into static storage, the stack is walked by frame pointers, and the
// callback reports. Uncaught exceptions and pure virtual calls reach it through std::terminate, which
// notes the reason and aborts.

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <typeinfo>
#include <unistd.h>

#include "platform/crash.h"
#include "platform/posix/crash_internal.h"

namespace platform {

namespace {

using crash_internal::Mapping;

// The same list serves three uses: installing, restoring, and the mask of signals blocked while
// the handler runs.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr size_t kMaxMappings = 4096;
// How far one recovery scan looks for the next frame when a frame has no frame pointer.
constexpr uint64_t kScanLimit = 32 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<bool> g_installed{false};
// Zero means that no thread is reporting. The first crashing thread puts its id here and it is not
// reset afterwards, because the process is about to end.
std::atomic<int> g_reportingThread{0};
// Stored by the terminate handler just before it aborts and read back only for SIGABRT. A direct
// call of abort() leaves it at Signal, which ExceptionName turns into EXCEPTION_ABORT.
std::atomic<int> g_pendingKind{int(eCrashKind::Signal)};
std::atomic<bool> g_pureCall{false};
// Parallel to kCrashSignals: entry i is the action that kCrashSignals[i] had before, so both loops
// over the signals must use the same order.
struct sigaction g_previousActions[sizeof kCrashSignals / sizeof kCrashSignals[0]];
std::terminate_handler g_previousTerminate = nullptr;

// The path and the time offset are fetched at installation, since localtime_r is not
// async-signal-safe and must not run inside the handler.
char g_programPath[1024];
int32_t g_utcOffset = 0;
char g_pendingDetail[kCrashDetailSize];

// Static storage keeps the context and the mapping table off the alternate stack. They need no
// lock because g_reportingThread lets a single thread fill them.
CrashContext g_context;
Mapping g_mappings[kMaxMappings];
size_t g_mappingCount = 0;
// Index of the program's own file in the context's module list, or -1 when it was not found there.
int g_programModule = -1;

int CurrentThreadId() {
    return int(syscall(SYS_gettid));
}

// --- Alternate stacks -----------------------------------------------------------------------------------

struct AlternateStack {
    // Null as long as this thread has no alternate stack of ours; the destructor then has nothing
    // to undo.
    void* memory = nullptr;
    size_t size = 0;
    stack_t previous{};
    ~AlternateStack() {
        if (!memory)
            return;
        // Give back the stack that was there before (a sanitizer's, say) before ours goes away.
        stack_t current;
        // Restore only if our stack is still the current one; another component may have set its
        // own since, and that one must stay. The comparison adds the guard page because ss_sp was
        // set just past it.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(memory) + Guard()) {
            stack_t restore = previous;
            // A null pointer means there was no alternate stack before, so restoring has to switch
            // the feature off instead of naming a stack.
            if (restore.ss_sp == nullptr)
                restore.ss_flags = SS_DISABLE;
            sigaltstack(&restore, nullptr);
        }
        // Unmapping comes last: while the kernel still has this stack registered, a signal would
        // be delivered onto it.
        munmap(memory, size);
    }
    static size_t Guard() { return size_t(sysconf(_SC_PAGESIZE)); }
};

thread_local AlternateStack t_alternateStack;

void InstallAlternateStack() {
    AlternateStack& stack = t_alternateStack;
    // Makes repeated calls on one thread harmless; a second mapping would also overwrite the saved
    // previous stack with our own.
    if (stack.memory)
        return;
    size_t guard = AlternateStack::Guard();
    size_t size = kAlternateStackSize + guard;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The thread goes on without an alternate stack. As memory stays null, a later call tries
    // again.
    if (memory == MAP_FAILED)
        return;
    // A guard page below, so an overflow of the handler itself faults instead of writing over memory.
    mprotect(memory, guard, PROT_NONE);
    stack_t alternate{};
    // The usable part starts above the guard page, so the handler still gets the full
    // kAlternateStackSize.
    alternate.ss_sp = static_cast<char*>(memory) + guard;
    alternate.ss_size = kAlternateStackSize;
    if (sigaltstack(&alternate, &stack.previous) != 0) {
        munmap(memory, size);
        return;
    }
    // Recorded only after sigaltstack accepted the stack, so the destructor acts on a stack that
    // was really installed.
    stack.memory = memory;
    stack.size = size;
}

// --- Names ----------------------------------------------------------------------------------------------

bool IsStackOverflow(uint64_t faultAddress, uint64_t stackPointer) {
    // A fault counts as an overflow when it lies within 64 KiB of the stack pointer on either
    // side. With the pointer at 0x7FFF0000 the range is 0x7FFE0000 up to, not including,
    // 0x80000000: a push faulting at 0x7FFEFFF8 is an overflow, a null dereference is not. The
    // lower bound stops at 0 instead of wrapping.
    const uint64_t reach = 64 * 1024;
    uint64_t low = stackPointer > reach ? stackPointer - reach : 0;
    return faultAddress >= low && faultAddress < stackPointer + reach;
}

const char* ExceptionName(int signal, int code, eCrashKind kind, bool stackOverflow) {
    // The meaning of code depends on the signal, so it is only looked at inside each case; kind
    // matters for SIGABRT alone. The results are string literals, so the context can keep the
    // pointer.
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? "EXCEPTION_STACK_OVERFLOW" : "EXCEPTION_ACCESS_VIOLATION";
    case SIGBUS:
        if (stackOverflow)
            return "EXCEPTION_STACK_OVERFLOW";
        return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF:
            return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV:
            return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF:
            return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND:
            return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES:
            return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTSUB:
            return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        // Takes FPE_FLTINV and also a SIGFPE sent by a process, whose code matches none of the
        // cases above.
        default:
            return "EXCEPTION_FLT_INVALID_OPERATION";
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION"
                                                        : "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGTRAP:
        return code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    case SIGABRT:
        switch (kind) {
        case eCrashKind::UncaughtException:
            return "EXCEPTION_UNCAUGHT_CXX";
        case eCrashKind::PureVirtualCall:
            return "EXCEPTION_PURE_VIRTUAL_CALL";
        case eCrashKind::Terminate:
            return "EXCEPTION_TERMINATE";
        default:
            return "EXCEPTION_ABORT";
        }
    case SIGSYS:
        return "EXCEPTION_BAD_SYSTEM_CALL";
    default:
        return "EXCEPTION_UNKNOWN_SIGNAL";
    }
}

// --- Registers ------------------------------------------------------------------------------------------

void AddRegister(CrashContext& context, const char* name, uint64_t value, uint32_t digits) {
    // Registers beyond the room are dropped silently, so the order of the calls decides which ones
    // survive.
    if (context.registerCount >= kCrashMaxRegisters)
        return;
    CrashRegister& entry = context.registers[context.registerCount++];
    // The dump writes the name as raw bytes, so the whole field is cleared; this also leaves a
    // terminator after the longest name strncpy can copy.
    memset(entry.name, 0, sizeof entry.name);
    strncpy(entry.name, name, sizeof entry.name - 1);
    entry.value = value;
    entry.digits = digits;
}

void CaptureRegisters(CrashContext& context, const ucontext_t* machine) {
    context.registerCount = 0;
#if defined(__x86_64__)
    const greg_t* r = machine->uc_mcontext.gregs;
    static const struct {
        const char* name;
        int index;
    } order[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                 {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"RIP", REG_RIP}, {"FLG", REG_EFL},
                 {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12},
                 {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}};
    for (const auto& entry : order)
        AddRegister(context, entry.name, uint64_t(r[entry.index]), 16);
    // The kernel packs the selectors into one word: CS in bits 0 to 15, GS in 16 to 31, FS in 32
    // to 47. A word of 0x33 therefore gives CS 0033 and zero for the other two.
    uint64_t segments = uint64_t(r[REG_CSGSFS]);
    AddRegister(context, "CS", segments & 0xFFFF, 4);
    AddRegister(context, "GS", segments >> 16 & 0xFFFF, 4);
    AddRegister(context, "FS", segments >> 32 & 0xFFFF, 4);
    context.programCounter = uint64_t(r[REG_RIP]);
    context.stackPointer = uint64_t(r[REG_RSP]);
    context.framePointer = uint64_t(r[REG_RBP]);
    context.codeSegment = uint16_t(segments & 0xFFFF);
#elif defined(__aarch64__)
    const auto& m = machine->uc_mcontext;
    char name[8];
    for (int i = 0; i < 31; ++i) {
        // The buffer is reused for each register, which works because AddRegister copies the name.
        SafeText text(name, sizeof name);
        text.Char('X').Dec(i);
        AddRegister(context, name, m.regs[i], 16);
    }
    context.programCounter = m.pc;
    context.stackPointer = m.sp;
    // x29 is the frame pointer in the AArch64 calling convention.
    context.framePointer = m.regs[29];
    context.codeSegment = 0;
#else
    (void)machine;
    context.programCounter = context.stackPointer = context.framePointer = 0;
    context.codeSegment = 0;
#endif
}

// --- Stack walk -----------------------------------------------------------------------------------------

const Mapping* FindMapping(uint64_t address) {
    // Binary search over half-open ranges; it relies on the ascending order in which ReadMappings
    // fills the table. Before the handler has filled it the count is 0 and every address is
    // unknown.
    size_t low = 0, high = g_mappingCount;
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (address < g_mappings[middle].start)
            high = middle;
        else if (address >= g_mappings[middle].end)
            low = middle + 1;
        else
            return &g_mappings[middle];
    }
    return nullptr;
}

bool IsExecutable(uint64_t address) {
    const Mapping* mapping = FindMapping(address);
    return mapping && mapping->executable;
}

// Only this program is known to keep frame pointers; system libraries do not.
bool HasFramePointers(uint64_t address) {
    const Mapping* mapping = FindMapping(address);
    // The test for a negative index is needed because anonymous memory has module -1 too: without
    // it, generated code would pass as the program when the program was not found.
    return mapping && mapping->executable && g_programModule >= 0 && mapping->module == g_programModule;
}

// A plausible return address: in code, right after a call instruction.
bool IsReturnAddress(uint64_t address, bool framePointerCodeOnly) {
    const Mapping* mapping = FindMapping(address);
    if (!mapping || !mapping->executable)
        return false;
    // With the flag set, only code of the program itself is accepted, which makes a chance match
    // in a stack scan less likely.
    if (framePointerCodeOnly && (g_programModule < 0 || mapping->module != g_programModule))
        return false;
#if defined(__x86_64__)
    // The check below reads up to 7 bytes before the address. Where those may be unreadable or lie
    // before the mapping, being in executable memory has to be enough.
    if (!mapping->readable || address < mapping->start + 7)
        return true;
    const uint8_t* code = reinterpret_cast<const uint8_t*>(address);
    // This call is one opcode byte and a 4 byte displacement, so its opcode is 5 bytes before the
    // return address.
    if (code[-5] == 0xE8) // call rel32
        return true;
    // call r/m64 (FF /2) in its 2 to 7 byte forms
    for (int length = 2; length <= 7; ++length) {
        // The operation is in bits 3 to 5 of the second byte, and 2 there means call. FF D0 (call
        // rax) gives 0xD0 & 0x38 = 0x10 and matches; FF E0 (jmp rax) gives 0x20 and does not.
        if (code[-length] == 0xFF && (code[-length + 1] & 0x38) == 0x10)
            return true;
    }
    return false;
#else
    // No instruction check on other architectures: an address in executable memory is accepted.
    return true;
#endif
}

// Bounds-checked access to the crashed thread's stack, so that following a damaged chain cannot
// cause another fault outside the range.
struct StackWalk {
    uint64_t low;
    uint64_t high;
    // Stack words may lie in a sanitizer's red zones: read them unchecked.
    __attribute__((no_sanitize("address"))) bool Read(uint64_t address, uint64_t* value) const {
        // Comparing with high - 8 avoids the wrap that address + 8 could have. It needs a
        // non-empty range, which WalkStack makes sure of before reading.
        if (address % 8 != 0 || address < low || address > high - 8)
            return false;
        *value = *reinterpret_cast<const uint64_t*>(address);
        return true;
    }
    // A frame record at the address: saved frame pointer above it (or 0 at the outermost frame) and a
    // return address.
    bool IsFrameRecord(uint64_t address) const {
        uint64_t next, ret;
        if (!Read(address, &next) || !Read(address + 8, &ret))
            return false;
        if (!IsReturnAddress(ret, false))
            return false;
        // Callers lie at higher addresses, so a link must point upwards and stay inside the stack;
        // a link to itself or downwards is rejected.
        return next == 0 || (next > address && next % 8 == 0 && next < high);
    }
};

void WalkStack(CrashContext& context) {
    // The walk has two ways to advance: it follows frame records while they can be relied on, and
    // otherwise scans the stack for a return address into the program and picks up the chain again
    // from there. Frame 0 is the program counter, and the list ends at kCrashMaxFrames or where
    // neither way finds more.
    StackWalk walk{context.stackLow, context.stackHigh};
    size_t count = 0;
    context.frames[count++] = context.programCounter;
    uint64_t cursor = context.stackPointer;
    uint64_t frame = context.framePointer;
    // If the crash is in a system library, the frame pointer register may hold any value, so the
    // walk starts with a scan.
    bool trustFrame = HasFramePointers(context.programCounter);
    if (walk.high <= walk.low) {
        context.frameCount = count;
        return;
    }
    while (count < kCrashMaxFrames) {
        uint64_t next = 0, ret = 0;
        // Requiring the frame to be at or above cursor keeps the walk moving up the stack, so a
        // looping chain cannot hold it.
        if (trustFrame && frame >= cursor && walk.Read(frame, &next) && walk.Read(frame + 8, &ret)) {
            if (ret == 0)
                break;
            if (IsExecutable(ret)) {
                context.frames[count++] = ret;
                // A frame record is 16 bytes, the saved frame pointer and the return address; the
                // caller's part of the stack begins after it.
                cursor = frame + 16;
                // Decides how the next step goes: a caller inside a library makes the next round
                // scan even though it has a link.
                trustFrame = HasFramePointers(ret);
                // A zero link ends the chain, unless the caller is code that may use the register freely.
                if (next == 0 && trustFrame)
                    break;
                frame = next;
                continue;
            }
        }
        // The chain is broken (code without frame pointers, such as the C library under abort): look
        // upwards for the next return address into this program, then for its caller's frame record.
        uint64_t slot = 0;
        // Rounds cursor up to a multiple of 8, since Read refuses other addresses: 0x1003 becomes
        // 0x1008, while 0x1008 stays.
        for (uint64_t at = (cursor + 7) & ~uint64_t(7); at < cursor + kScanLimit; at += 8) {
            uint64_t value;
            if (!walk.Read(at, &value))
                break;
            if (IsReturnAddress(value, true)) {
                slot = at;
                ret = value;
                break;
            }
        }
        if (slot == 0)
            break;
        context.frames[count++] = ret;
        // The search for the frame record starts just above the return address, where the stack of
        // the function it returns into begins.
        cursor = slot + 8;
        frame = 0;
        // Here a record may return into any executable mapping, unlike in the scan above, because
        // the program's outermost functions are called from libraries.
        for (uint64_t at = cursor; at < cursor + kScanLimit; at += 8) {
            if (walk.IsFrameRecord(at)) {
                frame = at;
                break;
            }
            uint64_t probe;
            if (!walk.Read(at, &probe))
                break;
        }
        // Without a record to go on from the walk ends, but the frames found so far are kept.
        if (frame == 0)
            break;
        // The record has just been checked, so it is followed even though the register could not
        // be.
        trustFrame = true;
    }
    context.frameCount = count;
}

// The readable mapping holding the stack pointer; after an overflow the pointer may sit in the guard page
// below it, then the stack is the mapping just above.
void FindStackRange(CrashContext& context) {
    // An empty range stands for an unknown stack: WalkStack then reports the program counter alone
    // and WriteCrashDump writes no stack bytes.
    context.stackLow = context.stackHigh = 0;
    const Mapping* mapping = FindMapping(context.stackPointer);
    if (!mapping || !mapping->readable) {
        mapping = nullptr;
        for (size_t i = 0; i < g_mappingCount; ++i) {
            const Mapping& candidate = g_mappings[i];
            // The table is ascending, so the first readable mapping above the pointer is also the
            // nearest. The 64 KiB limit keeps an unrelated mapping far above from being taken for
            // the stack.
            if (candidate.start > context.stackPointer && candidate.readable &&
                candidate.start - context.stackPointer <= 64 * 1024) {
                mapping = &candidate;
                break;
            }
        }
    }
    if (mapping) {
        context.stackLow = mapping->start;
        context.stackHigh = mapping->end;
    }
}

// --- Handler --------------------------------------------------------------------------------------------

void RaiseDefault(int signal) {
    // The default action has to be in place before the signal is sent again, or the handler would
    // be entered once more instead of the process ending.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal stays blocked until the handler returns, then the default action ends the process.
    syscall(SYS_tgkill, getpid(), CurrentThreadId(), signal);
}

void CrashSignalHandler(int signal, siginfo_t* info, void* machine) {
    int saved = errno;
    int self = CurrentThreadId();
    int expected = 0;
    // The first thread to swap 0 for its id reports. On failure expected holds the id of the
    // thread that got there first, which tells a nested crash from one on another thread.
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            // Crashed while reporting: give up on the report.
            RaiseDefault(signal);
            return;
        }
        // Another thread is reporting and will end the process.
        for (;;) {
            // Returning would run the faulting instruction again, so the thread sleeps until the
            // reporting thread ends the process.
            struct timespec pause {
                1, 0
            };
            nanosleep(&pause, nullptr);
        }
    }
    // May be null when the callback was cleared just as the signal arrived; the default action
    // then follows without a report.
    CrashCallback callback = g_callback.load();
    if (callback) {
        CrashContext& context = g_context;
        eCrashKind kind = signal == SIGABRT ? eCrashKind(g_pendingKind.load()) : eCrashKind::Signal;
        context.kind = kind;
        context.signal = signal;
        context.code = info ? info->si_code : 0;
        // Only a fault has an address; for a signal sent by a thread the field holds the sender.
        bool fault = info && info->si_code > 0 && signal != SIGABRT && signal != SIGSYS;
        context.faultAddress = fault ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
        // Cleared first, so the detail stays empty for kinds other than an uncaught exception.
        context.detail[0] = '\0';
        if (kind == eCrashKind::UncaughtException)
            memcpy(context.detail, g_pendingDetail, sizeof context.detail);
        context.processId = uint32_t(getpid());
        context.threadId = uint32_t(self);
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        context.unixTime = now.tv_sec;
        context.utcOffsetSeconds = g_utcOffset;
        context.programPath = g_programPath;
        // Must come before FindStackRange and WalkStack, which start from the registers stored
        // here.
        CaptureRegisters(context, static_cast<const ucontext_t*>(machine));

        bool overflow = false;
        // Everything below looks addresses up in this table. If it cannot be read both counts are
        // 0, no stack is found, and the report holds just the program counter as its only frame.
        crash_internal::ReadMappings(0, g_mappings, kMaxMappings, &g_mappingCount, context.modules,
                                     kCrashMaxModules, &context.moduleCount, &overflow);
        g_programModule = -1;
        // If no path matches, the index stays -1; no code then counts as having frame pointers and
        // the scans accept nothing, so the walk stops after the program counter.
        for (size_t i = 0; i < context.moduleCount; ++i) {
            if (strcmp(context.modules[i].path, g_programPath) == 0)
                g_programModule = int(i);
        }
        FindStackRange(context);
        bool stackOverflow = (signal == SIGSEGV || signal == SIGBUS) &&
                             IsStackOverflow(context.faultAddress, context.stackPointer);
        context.name = ExceptionName(signal, context.code, kind, stackOverflow);
        WalkStack(context);
        callback(context);
    }
    RaiseDefault(signal);
    errno = saved;
}

// --- Terminate ------------------------------------------------------------------------------------------

[[noreturn]] void CrashTerminateHandler() {
    // An exception in flight takes precedence over a pure virtual call, and Terminate is what is
    // left when there is neither. The kind and the detail text must be in place before abort,
    // because the SIGABRT handler copies them into the context.
    eCrashKind kind = eCrashKind::Terminate;
    g_pendingDetail[0] = '\0';
    if (std::exception_ptr current = std::current_exception()) {
        kind = eCrashKind::UncaughtException;
        // Not a signal handler: describing the exception may allocate.
        SafeText detail(g_pendingDetail, sizeof g_pendingDetail);
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (type) {
            int status = 0;
            // Returns a buffer from malloc, or null on failure; in that case the mangled name is
            // used, and freeing null does nothing.
            char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            detail.Append(status == 0 && readable ? readable : type->name());
            std::free(readable);
        }
        try {
            // Rethrowing is how the exception's text is reached. A std::runtime_error("bad level")
            // gives "std::runtime_error: bad level"; a type not derived from std::exception keeps
            // only its type name.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            detail.Append(": ").Append(error.what());
        } catch (...) {
        }
    } else if (g_pureCall.load()) {
        kind = eCrashKind::PureVirtualCall;
    }
    g_pendingKind.store(int(kind));
    std::abort();
}

void InstallHandlers() {
    // readlink adds no terminator, hence the spare byte and the explicit one below. On failure the
    // path becomes empty.
    ssize_t length = readlink("/proc/self/exe", g_programPath, sizeof g_programPath - 1);
    g_programPath[length > 0 ? length : 0] = '\0';
    time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local))
        g_utcOffset = int32_t(local.tm_gmtoff);

    struct sigaction action {};
    action.sa_sigaction = &CrashSignalHandler;
    // SA_ONSTACK takes effect on threads that have an alternate stack; on others the handler runs
    // on the ordinary stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocking the whole set while the handler runs keeps a different crash signal from
    // interrupting the report on the same thread.
    for (int signal : kCrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
        sigaction(kCrashSignals[i], &action, &g_previousActions[i]);
    g_previousTerminate = std::set_terminate(&CrashTerminateHandler);
}

void RemoveHandlers() {
    // Alternate stacks are left alone here; each thread gives its own back when it ends.
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
        sigaction(kCrashSignals[i], &g_previousActions[i], nullptr);
    std::set_terminate(g_previousTerminate);
}

} // namespace

bool SetCrashCallback(CrashCallback callback) {
    if (!callback) {
        g_callback.store(nullptr);
        // The exchange lets just one caller remove the handlers, and does nothing if none were
        // installed.
        if (g_installed.exchange(false))
            RemoveHandlers();
        return true;
    }
    // The callback is stored before the handlers go in, so a crash right after installation
    // already finds it.
    g_callback.store(callback);
    // Covers the calling thread only, as alternate stacks belong to a thread; other threads have
    // to call PrepareCrashThread.
    InstallAlternateStack();
    if (!g_installed.exchange(true))
        InstallHandlers();
    return true;
}

bool IsCrashHandlerInstalled() {
    return g_installed.load();
}

void PrepareCrashThread() {
    // Does nothing before installation, so a thread that ran this too early has to call it again
    // to get its stack.
    if (g_installed.load())
        InstallAlternateStack();
}

bool IsCodeAddress(const void* address) {
    // The tables are too large for an ordinary stack frame, so they are static and the lock
    // serialises callers. They are separate from the handler's tables, which a crash may fill at
    // the same moment. The mutex rules this function out inside a signal handler.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    static Mapping mappings[kMaxMappings];
    static CrashModule modules[kCrashMaxModules];
    size_t mappingCount = 0, moduleCount = 0;
    bool overflow = false;
    // Read anew on each call, because libraries may have been loaded or unloaded in between.
    if (!crash_internal::ReadMappings(0, mappings, kMaxMappings, &mappingCount, modules, kCrashMaxModules,
                                      &moduleCount, &overflow))
        return false;
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(address));
    for (size_t i = 0; i < mappingCount; ++i) {
        if (value >= mappings[i].start && value < mappings[i].end)
            return mappings[i].executable;
    }
    return false;
}

} // namespace platform

// A pure virtual call ends in std::terminate, where the crash handler reports it under its own name.
// The GNU spelling: clang takes [[noreturn]] only on the first declaration, which <cxxabi.h> makes.
extern "C" __attribute__((noreturn)) void __cxa_pure_virtual() {
    // Set before std::terminate, whose handler reads it to choose the kind.
    platform::g_pureCall.store(true);
    platform::WriteDebugOutput("pure virtual method called\n");
    std::terminate();
}
