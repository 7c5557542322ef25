#include "sources/win32/application.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"
#include "platform/single_instance.h"
#include "platform/thread.h"
#include "source/log.h"
#include "source/thread.h"
#include "sources/win32/file_system.h"

using platform::eMsg;

cWin32Application::cWin32Application() {
    // The 1 ms timer period has no counterpart here: Linux timers are already fine-grained.
    platform::PinCurrentThreadToFirstCpu();
    m_frequency = platform::GetPerformanceFrequency();
}

cWin32Application::~cWin32Application() {
    // Worker threads read the application; the loop stops them when it ends, and this covers a process
    // that never ran the loop.
    cThread::StopAll();
    m_listeners.clear();
    m_closeHandler.Release();
    for (auto& handler : m_doubleClickHandlers)
        handler.Release();
}

bool cWin32Application::CreateAppWindow(const sStartupInfo& info, const std::string& className,
                                        const std::string& title) {
    platform::GetScreenSize(m_screenWidth, m_screenHeight);
    m_arrowCursor = platform::LoadArrowCursor();
    m_currentCursor = m_arrowCursor;
    m_startup = info;
    platform::ClearLastErrorCode();
    // No second copy comes this far: the run function's claim on the data folder turned it away before it
    // wrote anything (cInstanceClaim).

    // No icons: a Linux executable carries none, and the window manager supplies its own.
    if (!platform::RegisterWindowClass(className, &cWin32Application::StaticWndProc)) {
        ZT_LOG(2, "Class registering failed. HR: %x", platform::GetLastErrorCode());
        return false;
    }
    m_window = platform::CreateAppWindow(className, title, info.parent);
    if (!m_window) {
        ZT_LOG(2, "Creation window failed. HR: %x", platform::GetLastErrorCode());
        return false;
    }
    platform::ShowWindow(m_window, info.showCommand != 0);
    platform::UpdateWindow(m_window);
    return true;
}

bool cWin32Application::SetWindowMode(int32_t x, int32_t y, int32_t width, int32_t height, bool fullScreen) {
    if (fullScreen) {
        platform::SetWindowStyle(m_window, platform::eWindowStyle::Popup);
        platform::PlaceWindow(m_window, platform::eZBand::Topmost, 0, 0, 0, 0, true);
        platform::UpdateWindow(m_window);
    } else if (!m_startup.parent) {
        platform::SetWindowStyle(m_window, platform::eWindowStyle::Captioned);
        // In 64 bits and held to 32: the numbers may come from a settings file a player edited.
        auto held = [](int64_t value) {
            return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        };
        platform::sRect rect = platform::AdjustWindowRect(
            platform::sRect{x, y, held(int64_t(x) + width), held(int64_t(y) + height)},
            platform::eWindowStyle::Captioned);
        // Integer division toward zero, so x = y = 0 centres the client area on the screen.
        int64_t left = (int64_t(m_screenWidth) - rect.left - rect.right) / 2;
        int64_t top = (int64_t(m_screenHeight) - rect.top - rect.bottom) / 2;
        // Kept on the screen where it fits, caption first: a window placed off it cannot be moved back.
        if (m_screenWidth > 0 && m_screenHeight > 0) {
            left = std::clamp<int64_t>(
                left, 0, std::max<int64_t>(0, int64_t(m_screenWidth) - (rect.right - rect.left)));
            top = std::clamp<int64_t>(
                top, 0, std::max<int64_t>(0, int64_t(m_screenHeight) - (rect.bottom - rect.top)));
        }
        platform::PlaceWindow(m_window, platform::eZBand::NotTopmost, held(left), held(top),
                              held(int64_t(rect.right) - rect.left), held(int64_t(rect.bottom) - rect.top),
                              false);
        platform::UpdateWindow(m_window);
    } else {
        platform::PlaceWindow(m_window, platform::eZBand::Keep, 0, 0, width, height, false);
    }
    m_fullScreen = fullScreen;
    m_clientRect = platform::sRect{0, 0, width, height};
    return true;
}

cInstanceClaim::~cInstanceClaim() {
    if (m_held)
        platform::ReleaseSingleInstance();
}

namespace {

// A copy on its way out writes its last saves before it lets the folder go (a slow disk or a network home
// takes a while); one that cannot be reached may be leaving as well, or run where this copy cannot see it.
uint32_t g_leavingWaitMs = 30000;
constexpr uint32_t kUnreachedWaitMs = 3000;

} // namespace

void cInstanceClaim::SetLeavingWaitForTests(uint32_t milliseconds) {
    g_leavingWaitMs = milliseconds;
}

bool cInstanceClaim::Claim(const std::string& folder, const std::string& name,
                           const std::function<void()>& waitingForLeavingCopy) {
    switch (platform::AcquireSingleInstance(folder, name, m_report)) {
    case platform::eInstance::AlreadyRunning: {
        // Each wait once: when it ends, the copy is asked again, and its answer then is what is true of it.
        bool waitedForLeaving = false, waitedForUnreached = false;
        for (m_answer = platform::ActivateRunningInstance(folder, name);;
             m_answer = platform::ActivateRunningInstance(folder, name)) {
            uint32_t wait = 0;
            if (m_answer == platform::eRaise::Leaving && !waitedForLeaving) {
                waitedForLeaving = true;
                wait = g_leavingWaitMs;
                if (waitingForLeavingCopy)
                    waitingForLeavingCopy();
            } else if (m_answer == platform::eRaise::Unreached && !waitedForUnreached) {
                waitedForUnreached = true;
                wait = kUnreachedWaitMs;
            } else {
                return false;
            }
            if (platform::WaitForSingleInstance(folder, name, m_report, wait) == platform::eInstance::First) {
                m_held = true;
                return true;
            }
        }
    }
    case platform::eInstance::First:
        m_held = true;
        return true;
    case platform::eInstance::Failed:
        break;
    }
    return true;
}

int64_t cWin32Application::Run(cFrameListener* listener) {
    platform::sMessage message;
    bool resuming = false;
    int failures = 0;
    m_loopStarted = true;
    m_active = true;
    double last = GetTime();
    double carry = 0.0;
    m_lastFrame = -1e300;
    m_lastInput = -1e300;

    while (!m_quit) {
        if (platform::PeekMessage(message)) {
            if (!platform::GetMessage(message))
                break;
            platform::TranslateMessage(message);
            platform::DispatchMessage(message);
        } else if (m_active) {
            if (resuming && !listener->IsDeviceReady()) {
                // Listeners hear "active" again on each failed check so the device can try to recover.
                if (++failures > 3)
                    break;
                NotifyListeners(true);
                continue;
            }
            resuming = false;
            if (WaitForNextFrame())
                continue;
            double now = GetTime();
            double raw = (now - last) + carry;
            float dt = static_cast<float>(raw);
            if (static_cast<double>(dt) >= static_cast<double>(0.1f)) {
                dt = 0.1f;
                carry = 0.0;
                last = now;
            } else if (dt >= 0.0f) {
                carry = raw - static_cast<double>(dt);
                last = now;
            } else {
                // A clock that went backwards: no step, and the next turn measures from the old reference.
                dt = 0.0f;
            }
            if (!listener->Update(dt))
                m_quit = true;
            if (platform::IsFrameSeen())
                listener->Render();
        } else {
            listener->UpdateInactive();
            failures = 0;
            resuming = true;
            if (listener->IsDeviceReady())
                listener->Render();
            platform::WaitMessage();
        }
    }

    // Leaving: a second start asking now, or during the last saves, is told so, and waits for this copy to
    // let the folder go rather than leaving too.
    platform::AnswerLeaving();
    m_listeners.clear();
    cThread::StopAll();
    return message.wparam;
}

bool cWin32Application::WaitForNextFrame() {
    // No busy wait: the platform sleeps until the frame is due, or wakes for what a player does to a still
    // picture.
    const double now = GetTime();
    const bool calm = m_pictureMotion != ePictureMotion::Lively && now - m_lastInput >= kInputLinger;
    double rate = static_cast<double>(platform::GetFrameRateLimit());
    if (calm)
        rate = std::min(rate, m_pictureMotion == ePictureMotion::Still ? kStillFramesPerSecond
                                                                        : kSteadyFramesPerSecond);
    const double period = 1.0 / rate;
    const double due = m_lastFrame + period;
    if (due - now >= 0.0005) {
        // At most one period: a clock that went backwards must not stop the frames.
        const uint32_t ms = static_cast<uint32_t>(std::ceil(std::min(due - now, period) * 1000.0));
        if (platform::WaitForEvents(ms, calm)) {
            if (calm)
                m_lastInput = GetTime();
            return true;
        }
    }
    // Frames keep their schedule when the wait ended a little late; after a long frame the schedule starts
    // again from now rather than catching up.
    const double start = GetTime();
    m_lastFrame = start >= due && start - due < period / 2.0 ? due : start;
    return false;
}

void cWin32Application::NotifyListeners(bool active) {
    // A copy: a listener may add or remove listeners while it is told.
    std::vector<cDelegateHolder<bool>> listeners = m_listeners;
    for (auto& holder : listeners)
        if (!holder.IsNull())
            holder->Invoke(active);
}

void cWin32Application::AddListener(const cDelegateHolder<bool>& listener) {
    for (const auto& holder : m_listeners)
        if (DelegateHoldersEqual(holder, listener))
            return;
    m_listeners.push_back(listener);
}

void cWin32Application::RemoveListener(const cDelegateHolder<bool>& listener) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (DelegateHoldersEqual(*it, listener)) {
            m_listeners.erase(it);
            return;
        }
    }
}

void cWin32Application::SetDoubleClickHandler(int button, const cDelegateHolder<int>& handler) {
    if (button >= 0 && button < 3)
        m_doubleClickHandlers[static_cast<size_t>(button)] = handler;
}

cDelegateHolder<int> cWin32Application::GetDoubleClickHandler(int button) const {
    if (button < 0 || button >= 3)
        return cDelegateHolder<int>();
    return m_doubleClickHandlers[static_cast<size_t>(button)];
}

void cWin32Application::SetTitle(const std::string& text) {
    platform::SetWindowTitle(m_window, text);
}

void cWin32Application::SetTitleW(const std::u16string& text) {
    platform::SetWindowTitle(m_window, text);
}

platform::CursorHandle cWin32Application::SetCursor(platform::CursorHandle cursor) {
    m_currentCursor = cursor;
    return platform::SetCursor(cursor);
}

double cWin32Application::GetTime() const {
    return static_cast<double>(platform::GetPerformanceCounter()) / static_cast<double>(m_frequency);
}

bool cWin32Application::IsForegroundActive() const {
    return m_active && m_window && platform::GetForegroundWindow() == m_window &&
           platform::GetActiveWindow() == m_window;
}

int64_t cWin32Application::StaticWndProc(platform::WindowHandle window, eMsg message, int64_t wparam,
                                         int64_t lparam) {
    return Instance()->WndProc(window, message, wparam, lparam);
}

int64_t cWin32Application::WndProc(platform::WindowHandle window, eMsg message, int64_t wparam,
                                   int64_t lparam) {
    switch (message) {
    case eMsg::Destroy:
        platform::PostQuitMessage(0);
        return 0;
    case eMsg::Activate:
        if (m_active && wparam == 0) {
            m_active = false;
            if (m_loopStarted)
                NotifyListeners(false);
        }
        return 0;
    case eMsg::Paint:
        return 0;
    case eMsg::Close:
        return platform::DefWindowProc(window, message, wparam, lparam);
    case eMsg::ActivateApp: {
        bool active = wparam == 1;
        if (active != m_active) {
            m_active = active;
            if (m_loopStarted)
                NotifyListeners(active);
        }
        return 0;
    }
    case eMsg::SetCursor:
        platform::SetCursor(m_currentCursor);
        return 0;
    case eMsg::NcMouseMove:
        platform::SetCursor(m_arrowCursor);
        return 0;
    case eMsg::SysCommand:
        if (wparam == platform::kSysClose) {
            if (m_closeHandler.IsNull())
                return platform::DefWindowProc(window, message, wparam, lparam);
            // A copy keeps the handler alive should it replace itself.
            cDelegateHolder<bool> handler = m_closeHandler;
            handler->Invoke(m_quit);
            return 0;
        }
        if (wparam == platform::kSysRestore) {
            platform::DefWindowProc(window, message, wparam, lparam);
            platform::SetKeyboardFocus(window);
            return 0;
        }
        if (wparam == platform::kSysScreenSave)
            return 0;
        return platform::DefWindowProc(window, message, wparam, lparam);
    case eMsg::MouseMove:
    case eMsg::LButtonDown:
    case eMsg::LButtonUp:
        return 0;
    case eMsg::LButtonDblClk:
    case eMsg::MButtonDblClk:
    case eMsg::RButtonDblClk: {
        int button = message == eMsg::LButtonDblClk ? 0 : message == eMsg::MButtonDblClk ? 1 : 2;
        cDelegateHolder<int> handler = m_doubleClickHandlers[static_cast<size_t>(button)];
        if (!handler.IsNull())
            handler->Invoke(button);
        return 0;
    }
    default:
        return platform::DefWindowProc(window, message, wparam, lparam);
    }
}

namespace {

// A directory search for exactly that name, folder or file.
bool HasEntry(const std::string& name) {
    std::vector<std::string> folders;
    std::vector<sFileRecord> files;
    ListFolder(folders, files, name);
    return !folders.empty() || !files.empty();
}

} // namespace

std::string ChooseWorkingFolder() {
    if (!HasEntry("data") && !HasEntry("resources.dat"))
        SetCurrentFolder(GetExeFolder());
    return GetCurrentFolder();
}
