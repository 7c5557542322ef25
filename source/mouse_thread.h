#pragma once
// Samples the mouse on its own thread whenever the device reports activity, so that a button pressed and
// released between two frames is still seen: presses are latched until the main thread takes them.

#include <atomic>
#include <cstdint>

#include "platform/input.h"
#include "source/thread.h"

class cMouseThread : public cThread {
public:
    // The sample event is signalled after each handled notification; neither it nor the mouse is owned.
    cMouseThread(cEvent* sampleEvent, platform::InputDevice mouse);
    void Wake() override;
    void OnExit() override {}
    ~cMouseThread() override;
    bool Tick() override;

    // Reads the device and adds its movement and held buttons; the caller holds the lock.
    void Sample();
    // With the cursor in the client area: forgets the latched buttons and movement, then samples afresh.
    // Outside it nothing changes, so latched presses survive until the cursor is back.
    void ResetAndSample();
    // Takes the accumulated movement, whole units per axis; the rest stays. The caller holds the lock.
    void TakeMovement(float& x, float& y, float& z);

    cCriticalSection& GetLock() { return m_lock; }
    // Caller holds the lock.
    uint8_t GetLatchedButton(int button) const { return m_latched[button]; }
    float GetMovementX() const { return m_moveX; }
    float GetMovementY() const { return m_moveY; }
    float GetMovementZ() const { return m_moveZ; }

    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

private:
    cEvent m_event;
    cEvent* m_sampleEvent;
    platform::InputDevice m_mouse;
    uint8_t m_latched[platform::kMouseButtons] = {};
    cCriticalSection m_lock;
    float m_moveX = 0.0f, m_moveY = 0.0f, m_moveZ = 0.0f;
    std::atomic<bool> m_paused{false};
};
