#pragma once
// The application window and its message queue, in the engine's terms: the engine's window procedure
// handles the messages below; everything else a backend sees stays inside the backend (keyboard and mouse
// go straight to the input side). One message is taken per main-loop turn.

#include <cstdint>
#include <string>

namespace platform {

struct sWindow;
using WindowHandle = sWindow*;
struct sCursor;
using CursorHandle = sCursor*;

enum class eMsg : uint32_t {
    Null,
    Quit, // wparam: exit code
    Destroy,
    Close,
    Activate,    // wparam: 0 inactive, 1 active
    ActivateApp, // wparam: 1 the application gained activation, 0 lost it
    Paint,
    SetCursor, // lparam: kHitClient over the client area
    NcMouseMove,
    SysCommand, // wparam: eSysCommand
    MouseMove,
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    MButtonDblClk,
    RButtonDblClk,
};

enum eSysCommand : int64_t {
    kSysOther = 0,
    kSysClose = 1,
    kSysRestore = 2,
    kSysScreenSave = 3,
    kSysMinimize = 4
};
constexpr int64_t kHitClient = 1;

struct sMessage {
    WindowHandle window = nullptr;
    eMsg message = eMsg::Null;
    int64_t wparam = 0;
    int64_t lparam = 0;
};

using WindowProcedure = int64_t (*)(WindowHandle window, eMsg message, int64_t wparam, int64_t lparam);

enum class eWindowStyle { Popup, Captioned, Child };
enum class eZBand { Keep, Topmost, NotTopmost };

struct sRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Window classes and windows. Failures leave a code for GetLastErrorCode.
bool RegisterWindowClass(const std::string& className, WindowProcedure procedure);
// Created hidden; a parent makes it a child window.
WindowHandle CreateAppWindow(const std::string& className, const std::string& titleUtf8, WindowHandle parent);
void DestroyWindow(WindowHandle window);
// The window a child window sits in; null for a top-level window.
WindowHandle GetParentWindow(WindowHandle window);
uint32_t GetLastErrorCode();
void ClearLastErrorCode();

void ShowWindow(WindowHandle window, bool show);
void UpdateWindow(WindowHandle window);
void SetWindowTitle(WindowHandle window, const std::string& titleUtf8);
void SetWindowTitle(WindowHandle window, const std::u16string& title);
std::string GetWindowTitle(WindowHandle window);
void SetWindowStyle(WindowHandle window, eWindowStyle style);
// The outer rectangle a window of that style needs for the given client rectangle (frame from the window
// manager).
sRect AdjustWindowRect(const sRect& client, eWindowStyle style);
// Moves and sizes the outer window; keepGeometry leaves position and size alone.
void PlaceWindow(WindowHandle window, eZBand band, int32_t x, int32_t y, int32_t width, int32_t height,
                 bool keepGeometry);
void GetScreenSize(int32_t& width, int32_t& height);
WindowHandle GetForegroundWindow();
WindowHandle GetActiveWindow();
void SetForegroundWindow(WindowHandle window);
void SetActiveWindow(WindowHandle window);
void SetKeyboardFocus(WindowHandle window);
void RestoreWindow(WindowHandle window);

// A warning in a box of the system's own, for a start that ends before the game has a window: blocks until
// the player closes it. False when no box could be shown.
bool ShowSystemMessageBox(const std::string& titleUtf8, const std::string& textUtf8);

// A note in a box of the system's own, in front of every window, that stays on the screen while the program
// works on, until the notice goes (the player may close it before). Nothing shows where no box can.
class cSystemNotice {
public:
    cSystemNotice(const std::string& titleUtf8, const std::string& textUtf8);
    ~cSystemNotice();
    cSystemNotice(const cSystemNotice&) = delete;
    cSystemNotice& operator=(const cSystemNotice&) = delete;

private:
    int m_id = 0;
};

// Cursors: the shared arrow, or none (hidden). SetCursor returns the previous one.
CursorHandle LoadArrowCursor();
CursorHandle SetCursor(CursorHandle cursor);

// Message queue of the calling (main) thread.
bool PeekMessage(sMessage& message); // without removing it
bool GetMessage(sMessage& message);  // blocks; false when the message is Quit
void TranslateMessage(const sMessage& message);
int64_t DispatchMessage(const sMessage& message);
void WaitMessage();
// Waits up to the milliseconds for a window message, and with inputWakes also for the user's input (keys,
// the mouse, a joystick, the window's own events): true when one came before the time was up, and input
// that came since the previous wait counts at once. What came is moved into the queue and to the input
// devices meanwhile. The headless backend does not sleep: it notes the request (and moves its clock by it
// when a test asks).
bool WaitForEvents(uint32_t milliseconds, bool inputWakes);
// The most frames a second worth drawing: the display's rate where presenting waits for its retrace (60 when
// the display does not tell its rate, and never below 60), else 60: a virtual display or a driver without swap
// control would otherwise draw as fast as the processor allows.
uint32_t GetFrameRateLimit();
// Whether the frame the loop turns now is seen, so worth drawing: always with a window on a display. A
// headless script may mark frames nobody looks at, which the loop then updates without drawing.
bool IsFrameSeen();
void PostQuitMessage(int32_t exitCode);
void PostMessage(WindowHandle window, eMsg message, int64_t wparam, int64_t lparam);
int64_t DefWindowProc(WindowHandle window, eMsg message, int64_t wparam, int64_t lparam);

} // namespace platform
