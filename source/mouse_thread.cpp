#include "source/mouse_thread.h"

#include <cmath>

#include "source/input_manager.h"
#include "sources/win32/application.h"

namespace {

// A lost device is acquired again and read once more, up to five times.
bool ReadMouseRetrying(platform::InputDevice mouse, platform::sMouseReading& reading,
                       platform::eMouseRead kind) {
    if (platform::ReadMouse(mouse, reading, kind))
        return true;
    for (int retry = 0; retry < 5; ++retry) {
        platform::AcquireDevice(mouse);
        if (platform::ReadMouse(mouse, reading, kind))
            return true;
    }
    return false;
}

bool IsApplicationActive() {
    // Never creates the application from this thread.
    cWin32Application* application = cWin32Application::Peek();
    return application && application->IsActive();
}

} // namespace

cMouseThread::cMouseThread(cEvent* sampleEvent, platform::InputDevice mouse)
    : m_sampleEvent(sampleEvent), m_mouse(mouse) {
    platform::SetMouseNotification(m_mouse, m_event.GetNative());
}

cMouseThread::~cMouseThread() {
    // Tick blocks in a wait that only our Wake ends, so the thread stops while this is still a mouse thread.
    Stop();
    platform::SetMouseNotification(m_mouse, nullptr);
}

void cMouseThread::Wake() {
    m_event.Set();
}

bool cMouseThread::Tick() {
    if (!m_event.Wait(200) || !IsApplicationActive() || m_paused)
        return true;
    cCriticalSectionLock lock(m_lock);
    if (cInputManager::IsCursorInClient())
        Sample();
    m_sampleEvent->Set();
    return true;
}

void cMouseThread::Sample() {
    platform::sMouseReading reading;
    if (!ReadMouseRetrying(m_mouse, reading, platform::eMouseRead::Sampling))
        return;
    m_moveX += static_cast<float>(reading.x);
    m_moveY += static_cast<float>(reading.y);
    m_moveZ += static_cast<float>(reading.z);
    for (int i = 0; i < platform::kMouseButtons; ++i)
        if (reading.buttons[i])
            m_latched[i] = reading.buttons[i];
}

void cMouseThread::ResetAndSample() {
    cCriticalSectionLock lock(m_lock);
    if (!cInputManager::IsCursorInClient())
        return;
    for (uint8_t& button : m_latched)
        button = 0;
    m_moveX = m_moveY = m_moveZ = 0.0f;
    Sample();
}

void cMouseThread::TakeMovement(float& x, float& y, float& z) {
    x = std::trunc(m_moveX);
    y = std::trunc(m_moveY);
    z = std::trunc(m_moveZ);
    m_moveX -= x;
    m_moveY -= y;
    m_moveZ -= z;
}
