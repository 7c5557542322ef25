#pragma once
// Threads, locks and events for the engine's wrappers (cThread, cCriticalSection, cEvent).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

class RecursiveMutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Auto-reset event: Set releases one waiter (or the next Wait), then the event is clear again.
class Event {
public:
    void Set();
    // Waits up to the given time (kInfinite for no limit); true when the event was set.
    bool Wait(uint32_t milliseconds);
    void Reset();
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

// A native thread created gated: it exists at once but runs its procedure only after Open.
class Thread {
public:
    using Procedure = void (*)(void* argument);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool Create(Procedure procedure, void* argument);
    void Open();
    // Waits until the procedure has returned; safe to call more than once, never from the thread itself.
    void Join();
    // The thread runs on after the object is gone (used when a thread object is destroyed by its own thread).
    void Detach();
    bool IsCurrent() const;
    bool IsCreated() const { return m_state != nullptr; }
    uint32_t GetId() const;

    struct sState;

private:
    std::shared_ptr<sState> m_state;
};

uint32_t GetCurrentThreadId();

// The processors this process may run on as it started (before any pin), at least 1.
uint32_t GetProcessorCount();

// Pins the calling (main) thread to the first allowed CPU (not in the headless backend, whose time is
// scripted); threads created afterwards get the original mask back so they do not all share one CPU.
void PinCurrentThreadToFirstCpu();

} // namespace platform
