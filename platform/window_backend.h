#pragma once
// What each backend implements behind platform/window.h. Internal to platform/.

#include "platform/window.h"

namespace platform {

class cWindowBackend {
public:
    virtual ~cWindowBackend() = default;
    virtual bool RegisterWindowClass(const std::string& className, WindowProcedure procedure) = 0;
    virtual WindowHandle CreateAppWindow(const std::string& className, const std::string& title,
                                         WindowHandle parent) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual void ShowWindow(WindowHandle window, bool show) = 0;
    virtual void SetWindowTitle(WindowHandle window, const std::string& title) = 0;
    virtual std::string GetWindowTitle(WindowHandle window) = 0;
    virtual void SetWindowStyle(WindowHandle window, eWindowStyle style) = 0;
    virtual sRect GetFrameExtents(eWindowStyle style) = 0; // left, top, right, bottom thickness
    virtual void PlaceWindow(WindowHandle window, eZBand band, int32_t x, int32_t y, int32_t width,
                             int32_t height, bool keepGeometry) = 0;
    virtual void GetScreenSize(int32_t& width, int32_t& height) = 0;
    virtual bool HasFocus(WindowHandle window) = 0;
    virtual void Raise(WindowHandle window) = 0;
    virtual void RestoreWindow(WindowHandle window) = 0;
    virtual void ApplyCursor(bool visible) = 0;
    virtual bool ShowSystemMessageBox(const std::string& title, const std::string& text) = 0;
    // A notice that stays until closed (cSystemNotice): an id for CloseSystemNotice, 0 when none shows.
    virtual int ShowSystemNotice(const std::string& title, const std::string& text) = 0;
    virtual void CloseSystemNotice(int id) = 0;
    // Moves whatever the system has for us into the message queue; waits up to the time when
    // waitMs > 0 and nothing is queued. Returns false when nothing more will ever come (headless script end).
    virtual bool Pump(uint32_t waitMs) = 0;
    // The headless backend consumes a scripted idle turn here.
    virtual bool PeekIdle() { return false; }
    // See platform::IsFrameSeen.
    virtual bool IsFrameSeen() { return true; }
    // See platform::WaitForEvents.
    virtual bool WaitForEvents(uint32_t waitMs, bool inputWakes) = 0;
};

// The GPU backend tells how its presentation is paced: the display's refresh rate when presenting waits for
// the retrace, 0 when it does not.
void NoteRetraceRate(uint32_t framesPerSecond);

cWindowBackend& GetWindowBackend();
cWindowBackend* CreateSdlWindowBackend();
cWindowBackend* CreateHeadlessWindowBackend();

// The shared queue both backends fill.
void QueueMessage(const sMessage& message);
void SetLastErrorCode(uint32_t code);
// The window GetForegroundWindow answers about.
void NoteTopLevelWindow(WindowHandle window);
void ClearMessageQueueForTests();
bool IsMessageQueueEmpty();
// Whether a Quit message waits in the queue: the loop ends when it comes to it.
bool IsQuitQueued();

// The registered procedure of a window's class.
WindowProcedure GetWindowProcedure(WindowHandle window);

struct sCursor {
    int kind = 0;
};

struct sWindow {
    std::string className;
    WindowProcedure procedure = nullptr;
    WindowHandle parent = nullptr;
    void* native = nullptr;
    bool destroyed = false;
};

} // namespace platform
