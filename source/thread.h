#pragma once
// Worker threads share one base class and one process-wide list, so the main loop can stop them all.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/thread.h"

class cCriticalSection {
public:
    void Enter() { m_mutex.Lock(); }
    void Leave() { m_mutex.Unlock(); }

private:
    platform::RecursiveMutex m_mutex;
};

// Scoped locking of a critical section.
class cCriticalSectionLock {
public:
    explicit cCriticalSectionLock(cCriticalSection* section) : m_section(section) { m_section->Enter(); }
    explicit cCriticalSectionLock(cCriticalSection& section) : cCriticalSectionLock(&section) {}
    ~cCriticalSectionLock() { m_section->Leave(); }
    cCriticalSectionLock(const cCriticalSectionLock&) = delete;
    cCriticalSectionLock& operator=(const cCriticalSectionLock&) = delete;

private:
    cCriticalSection* m_section;
};

// Auto-reset event with timed waits.
class cEvent {
public:
    void Set() { m_event.Set(); }
    bool Wait(uint32_t milliseconds) { return m_event.Wait(milliseconds); }
    static constexpr uint32_t kInfinite = platform::Event::kInfinite;
    // For the platform to signal (a device's notification).
    platform::Event* GetNative() { return &m_event; }

private:
    platform::Event m_event;
};

class cThread {
public:
    // Creates the thread gated ("suspended"): it runs only after Start.
    cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    // Called when the thread is asked to stop, so that a thread blocked in a wait can notice.
    virtual void Wake() {}
    // Called on the thread after its loop ended.
    virtual void OnExit() {}
    // A derived class whose Tick can block must stop its thread in its own destructor: here the object is
    // already a plain cThread and the derived Wake is gone.
    virtual ~cThread();
    // One step of the thread's work; false ends the loop.
    virtual bool Tick() = 0;

    void Start();
    // Sets the stop flag, wakes the thread and waits until it has ended. Called on the thread itself it only
    // asks: the loop ends after the current Tick.
    void Stop();
    static void StopAll();

    bool IsRunning() const { return m_state->running.load(); }
    bool IsStopRequested() const { return m_state->stop.load(); }
    uint32_t GetId() const { return m_state->native.GetId(); }
    bool IsCurrentThread() const { return m_state->native.IsCurrent(); }

    // Shared with the thread procedure, which must never touch a destroyed object.
    struct sState {
        std::atomic<bool> stop{false};
        std::atomic<bool> running{false};
        std::atomic<bool> destroyed{false};
        cThread* owner = nullptr;
        platform::Thread native;
    };

private:
    static void Procedure(void* argument);

    std::shared_ptr<sState> m_state;
};
