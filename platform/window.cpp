/*
 * Implements the window and message calls by forwarding window work to one backend, chosen on
 * first use, and by keeping the message queue itself. Backends and the Post functions append to
 * that queue under a mutex; PeekMessage, GetMessage and WaitMessage pump the backend and look at
 * its front. DispatchMessage then hands a message to the window's procedure, which may fall back
 * on DefWindowProc. Handles are checked for null and for the destroyed flag before the backend
 * acts on them, so a window record must stay readable after its window is gone.
 */
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "platform/single_instance.h"
#include "platform/utf8.h"
#include "platform/window_backend.h"

namespace platform {

namespace {

// Guards g_queue. It is not recursive, so it must not be held while calling the backend, which
// queues through QueueMessage and would deadlock.
std::mutex g_queueMutex;
std::deque<sMessage> g_queue;
uint32_t g_lastError = 0;
sCursor g_arrow;
// Starts at the arrow, so the first SetCursor call returns the arrow rather than null.
CursorHandle g_currentCursor = &g_arrow;

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The extra increment skips the second half.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Half a pair on its own has no valid UTF-8 form, so the replacement character stands
            // in for it.
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

bool QueueEmpty() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    return g_queue.empty();
}

} // namespace

cWindowBackend& GetWindowBackend() {
    // Built on the first call and kept until the program ends, so what IsHeadless says at that
    // moment settles the backend for the whole run.
    static std::unique_ptr<cWindowBackend> backend(IsHeadless() ? CreateHeadlessWindowBackend()
                                                                : CreateSdlWindowBackend());
    return *backend;
}

void QueueMessage(const sMessage& message) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.push_back(message);
}

bool IsMessageQueueEmpty() {
    return QueueEmpty();
}

bool IsQuitQueued() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    // The whole queue is searched because a Quit may stand behind messages not yet taken.
    for (const sMessage& message : g_queue)
        if (message.message == eMsg::Quit)
            return true;
    return false;
}

void ClearMessageQueueForTests() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.clear();
}

WindowProcedure GetWindowProcedure(WindowHandle window) {
    return window ? window->procedure : nullptr;
}

bool RegisterWindowClass(const std::string& className, WindowProcedure procedure) {
    return GetWindowBackend().RegisterWindowClass(className, procedure);
}

WindowHandle CreateAppWindow(const std::string& className, const std::string& title, WindowHandle parent) {
    return GetWindowBackend().CreateAppWindow(className, title, parent);
}

// Queues no Destroy message itself, unlike the Close branch of DefWindowProc.
void DestroyWindow(WindowHandle window) {
    if (window && !window->destroyed)
        GetWindowBackend().DestroyWindow(window);
}

WindowHandle GetParentWindow(WindowHandle window) {
    return window ? window->parent : nullptr;
}

uint32_t GetLastErrorCode() {
    return g_lastError;
}
void ClearLastErrorCode() {
    g_lastError = 0;
}
void SetLastErrorCode(uint32_t code) {
    g_lastError = code;
}

void ShowWindow(WindowHandle window, bool show) {
    if (window && !window->destroyed)
        GetWindowBackend().ShowWindow(window, show);
}

void UpdateWindow(WindowHandle) {}

void SetWindowTitle(WindowHandle window, const std::string& title) {
    if (window && !window->destroyed)
        GetWindowBackend().SetWindowTitle(window, title);
}

void SetWindowTitle(WindowHandle window, const std::u16string& title) {
    SetWindowTitle(window, Utf16ToUtf8(title));
}

std::string GetWindowTitle(WindowHandle window) {
    return window && !window->destroyed ? GetWindowBackend().GetWindowTitle(window) : std::string();
}

void SetWindowStyle(WindowHandle window, eWindowStyle style) {
    if (window && !window->destroyed)
        GetWindowBackend().SetWindowStyle(window, style);
}

namespace {

// Rectangles may come from settings a player edited: the frame is added without overflowing.
int32_t Saturated(int64_t value) {
    // The sum is formed in 64 bits and then clamped: a right edge of INT32_MAX plus a frame of 8
    // stays INT32_MAX instead of wrapping negative.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

sRect AdjustWindowRect(const sRect& client, eWindowStyle style) {
    // The extents are thicknesses, not coordinates, so left and top are subtracted while right and
    // bottom are added: a client from 0 to 800 with 8 on each side becomes -8 to 808.
    sRect frame = GetWindowBackend().GetFrameExtents(style);
    return sRect{Saturated(int64_t(client.left) - frame.left), Saturated(int64_t(client.top) - frame.top),
                 Saturated(int64_t(client.right) + frame.right), Saturated(int64_t(client.bottom) + frame.bottom)};
}

void PlaceWindow(WindowHandle window, eZBand band, int32_t x, int32_t y, int32_t width, int32_t height,
                 bool keepGeometry) {
    if (window && !window->destroyed)
        GetWindowBackend().PlaceWindow(window, band, x, y, width, height, keepGeometry);
}

void GetScreenSize(int32_t& width, int32_t& height) {
    GetWindowBackend().GetScreenSize(width, height);
}

namespace {
WindowHandle g_lastTopLevel = nullptr;
}

void NoteTopLevelWindow(WindowHandle window) {
    g_lastTopLevel = window;
}

WindowHandle GetForegroundWindow() {
    WindowHandle window = g_lastTopLevel;
    // Only the window last noted can be the answer; when it lacks the focus the result is null,
    // whichever window has it.
    return window && !window->destroyed && GetWindowBackend().HasFocus(window) ? window : nullptr;
}

WindowHandle GetActiveWindow() {
    return GetForegroundWindow();
}

void SetForegroundWindow(WindowHandle window) {
    if (window && !window->destroyed)
        GetWindowBackend().Raise(window);
}

void SetActiveWindow(WindowHandle window) {
    SetForegroundWindow(window);
}
void SetKeyboardFocus(WindowHandle window) {
    SetForegroundWindow(window);
}

void RestoreWindow(WindowHandle window) {
    if (window && !window->destroyed)
        GetWindowBackend().RestoreWindow(window);
}

CursorHandle LoadArrowCursor() {
    return &g_arrow;
}

CursorHandle SetCursor(CursorHandle cursor) {
    CursorHandle previous = g_currentCursor;
    g_currentCursor = cursor;
    // A null cursor hides the pointer; any other handle shows it.
    GetWindowBackend().ApplyCursor(cursor != nullptr);
    return previous;
}

namespace {

// Moves what the system has into the queue, then answers the second starts that asked meanwhile, for every
// backend alike: a copy asked to end (a Quit waiting, as a closed window or a signal leaves one) says it is
// leaving, else its window comes forward.
void Pump(cWindowBackend& backend, uint32_t waitMs) {
    // The backend goes first, so that a Quit it has just delivered already counts when the raise
    // requests are answered.
    backend.Pump(waitMs);
    const bool leaving = IsQuitQueued();
    WindowHandle window = g_lastTopLevel;
    // TakeRaiseRequest stands first in the condition so that requests are answered even when the
    // program is leaving or has no window to raise.
    if (TakeRaiseRequest(leaving) && !leaving && window && !window->destroyed) {
        backend.Raise(window);
        backend.RestoreWindow(window);
    }
}

} // namespace

bool PeekMessage(sMessage& message) {
    cWindowBackend& backend = GetWindowBackend();
    Pump(backend, 0);
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_queue.empty()) {
            // The message is copied and stays at the front, so repeated peeks return the same one
            // until GetMessage removes it.
            message = g_queue.front();
            return true;
        }
    }
    // Reached only with an empty queue and after the lock is released, so the backend may queue
    // messages from here.
    backend.PeekIdle();
    return false;
}

bool GetMessage(sMessage& message) {
    cWindowBackend& backend = GetWindowBackend();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            if (!g_queue.empty()) {
                message = g_queue.front();
                g_queue.pop_front();
                // Quit is removed and copied out like the rest, so the caller still finds the exit
                // code in wparam when this returns false.
                return message.message != eMsg::Quit;
            }
        }
        // Waiting in slices of at most 100 ms brings control back to Pump regularly, so a second
        // copy gets its answer even while no message arrives.
        Pump(backend, 100);
    }
}

void TranslateMessage(const sMessage&) {}

int64_t DispatchMessage(const sMessage& message) {
    WindowProcedure procedure = GetWindowProcedure(message.window);
    // Messages without a window, such as the Quit from PostQuitMessage, end here with 0.
    if (!procedure)
        return 0;
    return procedure(message.window, message.message, message.wparam, message.lparam);
}

void WaitMessage() {
    cWindowBackend& backend = GetWindowBackend();
    // Leaves the message that ended the wait in the queue for the next peek or get.
    while (QueueEmpty())
        Pump(backend, 100);
}

bool WaitForEvents(uint32_t milliseconds, bool inputWakes) {
    return GetWindowBackend().WaitForEvents(milliseconds, inputWakes);
}

namespace {
// Zero means presenting does not wait for the retrace.
std::atomic<uint32_t> g_retraceRate{0};
constexpr uint32_t kUnpacedFrameRate = 60;
} // namespace

void NoteRetraceRate(uint32_t framesPerSecond) {
    g_retraceRate = framesPerSecond;
}

bool IsFrameSeen() {
    return GetWindowBackend().IsFrameSeen();
}

uint32_t GetFrameRateLimit() {
    // A noted rate of 144 gives 144, while 30 or 0 gives 60.
    return std::max(g_retraceRate.load(), kUnpacedFrameRate);
}

bool ShowSystemMessageBox(const std::string& titleUtf8, const std::string& textUtf8) {
    return GetWindowBackend().ShowSystemMessageBox(titleUtf8, textUtf8);
}

cSystemNotice::cSystemNotice(const std::string& titleUtf8, const std::string& textUtf8)
    : m_id(GetWindowBackend().ShowSystemNotice(titleUtf8, textUtf8)) {}

cSystemNotice::~cSystemNotice() {
    // An id of 0 means no notice was shown, so there is nothing to close.
    if (m_id != 0)
        GetWindowBackend().CloseSystemNotice(m_id);
}

void PostQuitMessage(int32_t exitCode) {
    // Joins the back of the queue, so messages posted earlier are handled before the loop ends.
    QueueMessage(sMessage{nullptr, eMsg::Quit, exitCode, 0});
}

void PostMessage(WindowHandle window, eMsg message, int64_t wparam, int64_t lparam) {
    QueueMessage(sMessage{window, message, wparam, lparam});
}

int64_t DefWindowProc(WindowHandle window, eMsg message, int64_t wparam, int64_t) {
    switch (message) {
    case eMsg::Close:
        // Destroying the window announces itself with a Destroy message.
        if (window && !window->destroyed) {
            GetWindowBackend().DestroyWindow(window);
            // Queued rather than sent, so the procedure sees Destroy on a later turn, after the
            // Close handling has returned.
            PostMessage(window, eMsg::Destroy, 0, 0);
        }
        return 0;
    case eMsg::SysCommand:
        if (wparam == kSysClose)
            return DispatchMessage(sMessage{window, eMsg::Close, 0, 0}); // sent, not queued
        else if (wparam == kSysRestore)
            RestoreWindow(window);
        // Other system commands, minimizing and the screen saver among them, have no default
        // action.
        return 0;
    default:
        return 0;
    }
}

} // namespace platform
