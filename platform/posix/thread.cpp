/*
 * Runs threads that are created waiting and begin their work only when opened, and can pin a
 * thread to one processor. The owner and the running thread share one sState, so either may let go
 * of it first. Create starts Trampoline, Open signals the gate that lets it call the procedure,
 * and Join or Detach then settles the handle once. The mask saved by the first pin is shared,
 * under a mutex, with new threads and the processor count.
 */
#include "platform/thread.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::mutex g_affinityMutex;
bool g_haveOriginalMask = false;
cpu_set_t g_originalMask;

// A new thread inherits its creator's affinity, so one started by a pinned thread would stay on
// that single processor. Before the first pin there is nothing to restore.
void RestoreOriginalAffinity() {
    cpu_set_t mask;
    {
        std::lock_guard<std::mutex> lock(g_affinityMutex);
        if (!g_haveOriginalMask)
            return;
        mask = g_originalMask;
    }
    sched_setaffinity(0, sizeof mask, &mask);
}

} // namespace

// The signal is a flag, not a count: two calls before a wait let one waiter through once.
void Event::Set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_condition.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (milliseconds == 0) {
        // A poll: a timed wait that has already run out still sleeps for the kernel's timer slack (tens of
        // microseconds), which every frame's input poll would pay.
        if (!m_signalled)
            return false;
    } else if (milliseconds == kInfinite)
        m_condition.wait(lock, [this] { return m_signalled; });
    else if (!m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return m_signalled; }))
        return false;
    // Taking the signal clears it, so the next wait needs a new Set.
    m_signalled = false;
    return true;
}

struct Thread::sState {
    pthread_t handle{};
    Procedure procedure = nullptr;
    void* argument = nullptr;
    Event gate;
    std::mutex joinMutex;
    bool joined = false;
    bool detached = false;
    std::atomic<uint32_t> id{0};
};

namespace {

// The holder is a heap copy of the shared pointer; it keeps the state alive until this thread has
// its own reference.
void* Trampoline(void* raw) {
    auto* holder = static_cast<std::shared_ptr<Thread::sState>*>(raw);
    std::shared_ptr<Thread::sState> state = *holder;
    delete holder;
    state->id = GetCurrentThreadId();
    RestoreOriginalAffinity();
    PrepareCrashThread();
    state->gate.Wait(Event::kInfinite);
    state->procedure(state->argument);
    return nullptr;
}

} // namespace

Thread::~Thread() {
    if (m_state && !m_state->joined && !m_state->detached)
        Detach();
}

bool Thread::Create(Procedure procedure, void* argument) {
    auto state = std::make_shared<sState>();
    state->procedure = procedure;
    state->argument = argument;
    auto* holder = new std::shared_ptr<sState>(state);
    if (pthread_create(&state->handle, nullptr, &Trampoline, holder) != 0) {
        // No thread started to take the holder over, so it is still ours to delete.
        delete holder;
        return false;
    }
    m_state = state;
    return true;
}

void Thread::Open() {
    if (m_state)
        m_state->gate.Set();
}

void Thread::Join() {
    if (!m_state || IsCurrent())
        return;
    // Held through the join: a second caller waits here, then finds joined set and does not join
    // the same handle twice.
    std::lock_guard<std::mutex> lock(m_state->joinMutex);
    if (m_state->joined || m_state->detached)
        return;
    pthread_join(m_state->handle, nullptr);
    m_state->joined = true;
}

void Thread::Detach() {
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->joinMutex);
    if (m_state->joined || m_state->detached)
        return;
    pthread_detach(m_state->handle);
    m_state->detached = true;
}

bool Thread::IsCurrent() const {
    return m_state && pthread_equal(m_state->handle, pthread_self());
}

uint32_t Thread::GetId() const {
    // Also 0 while the new thread has not yet stored its id.
    return m_state ? m_state->id.load() : 0;
}

uint32_t GetCurrentThreadId() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

uint32_t GetProcessorCount() {
    cpu_set_t mask;
    {
        std::lock_guard<std::mutex> lock(g_affinityMutex);
        // A pinned caller's own mask holds one processor, so the saved mask gives the count.
        if (g_haveOriginalMask)
            return static_cast<uint32_t>(std::max(1, CPU_COUNT(&g_originalMask)));
    }
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return 1;
    return static_cast<uint32_t>(std::max(1, CPU_COUNT(&mask)));
}

void PinCurrentThreadToFirstCpu() {
    // Headless time is scripted, so the pin would steady nothing; and every headless game a test run starts
    // at once would share one processor.
    if (IsHeadless())
        return;
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(g_affinityMutex);
        // Only the first mask is kept: a second pin on the same thread would read the
        // one-processor mask.
        if (!g_haveOriginalMask) {
            g_originalMask = mask;
            g_haveOriginalMask = true;
        }
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) {
            cpu_set_t first;
            CPU_ZERO(&first);
            CPU_SET(cpu, &first);
            sched_setaffinity(0, sizeof first, &first);
            return;
        }
    }
}

} // namespace platform
