#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/window_backend.h"

namespace platform {

namespace sdl {

namespace {

struct sObserver {
    EventObserver observer;
    void* context;
};

std::mutex g_observerMutex;
std::vector<sObserver> g_observers;

void NotifyObservers(const SDL_Event& event) {
    std::vector<sObserver> observers;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        observers = g_observers;
    }
    for (const sObserver& entry : observers)
        entry.observer(event, entry.context);
}

// Without a window manager another client may destroy our window outright. Nothing asks first, and every
// later request on it fails: Xlib's default answer to such an error ends the process on the spot, with no
// log end and nothing saved. The X windows we made are known here; an error about one of them, or its
// destruction by someone else, marks the window lost, and the next pump ends the run as a quit does.
std::mutex g_xWindowMutex;
std::vector<unsigned long> g_xWindows;
std::atomic<bool> g_windowLost{false};
XErrorHandler g_previousXErrorHandler = nullptr;

bool IsOurXWindow(unsigned long id) {
    std::lock_guard<std::mutex> lock(g_xWindowMutex);
    return std::find(g_xWindows.begin(), g_xWindows.end(), id) != g_xWindows.end();
}

void ForgetXWindow(unsigned long id) {
    std::lock_guard<std::mutex> lock(g_xWindowMutex);
    g_xWindows.erase(std::remove(g_xWindows.begin(), g_xWindows.end(), id), g_xWindows.end());
}

// The lost window stays in the list: the drawing still in flight and our own destroy of it fail the same way.
// A window that is not ours may go at any time too (a drag's source, the manager's frame around a full-screen
// window): a request about it fails, and that is no reason to end the run. Were it ours after all, its
// DestroyNotify still ends the run as a quit does.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (IsOurXWindow(error->resourceid))
            g_windowLost = true;
        else
            std::fprintf(stderr, "X request %d about window 0x%lx, which is not ours and gone, failed\n",
                         static_cast<int>(error->request_code), error->resourceid);
        return 0;
    }
    return g_previousXErrorHandler ? g_previousXErrorHandler(display, error) : 0;
}

// The X window under an SDL window, 0 off X.
unsigned long XWindowOf(SDL_Window* native) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!native || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// The display may also cut our connection (xkill, the server going away). Xlib then calls the I/O error
// handler and after it the connection's exit handler, and both of its own end the process on the spot. Ours
// return for the window's connection, which leaves it dead (every later request on it fails at once) and the
// window lost: the run ends as a quit does. Another connection still ends the process through its own exit
// handler.
int OnXConnectionError(Display* display) {
    std::fprintf(stderr, "X connection to %s lost\n", DisplayString(display));
    return 0;
}

void OnXConnectionLost(Display*, void*) {
    g_windowLost = true;
}

// Our answers to X errors, set once: Xlib keeps one handler for every connection of the process.
void CatchXErrors() {
    std::lock_guard<std::mutex> lock(g_xWindowMutex);
    if (!g_previousXErrorHandler) {
        g_previousXErrorHandler = XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnXConnectionError);
    }
}

void NoteXWindow(SDL_Window* native) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!native || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    CatchXErrors();
    std::lock_guard<std::mutex> lock(g_xWindowMutex);
    XSetIOErrorExitHandler(info.info.x11.display, OnXConnectionLost, nullptr);
    g_xWindows.push_back(info.info.x11.window);
}

void ForgetXWindowOf(SDL_Window* native) {
    if (const unsigned long id = XWindowOf(native))
        ForgetXWindow(id);
}

void NoteXEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
        IsOurXWindow(message.msg.x11.event.xdestroywindow.window))
        g_windowLost = true;
}

bool TakeWindowLoss() {
    static std::atomic<bool> reported{false};
    return g_windowLost && !reported.exchange(true);
}

bool WindowLost() {
    return g_windowLost;
}

// A hang-up (the terminal closed, some logouts) asks the game to end as SIGTERM does, which SDL turns into
// SDL_QUIT: the run ends and saves. Its default action ended the process on the spot, the play since the last
// save lost.
volatile sig_atomic_t g_hangUp = 0;

void OnHangUp(int) {
    g_hangUp = 1;
}

void CatchHangUp() {
    struct sigaction old {};
    // A start that ignores hang-ups (nohup) keeps ignoring them.
    if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

bool TakeHangUp() {
    if (!g_hangUp)
        return false;
    g_hangUp = 0;
    return true;
}

bool EnsureVideo() {
    static bool initialised = false;
    static bool ok = false;
    if (!initialised) {
        initialised = true;
        // The engine's own close handling decides; a signal still arrives as SDL_QUIT.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (ok) {
            CatchHangUp();
            SDL_DisableScreenSaver();
            // For the news of a window destroyed by someone else.
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        }
    }
    return ok;
}

SDL_Window* GetNativeWindow(WindowHandle window) {
    return window ? static_cast<SDL_Window*>(window->native) : nullptr;
}

void AddEventObserver(EventObserver observer, void* context) {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observers.push_back(sObserver{observer, context});
}

void RemoveEventObserver(EventObserver observer, void* context) {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observers.erase(std::remove_if(g_observers.begin(), g_observers.end(),
                                     [&](const sObserver& entry) {
                                         return entry.observer == observer && entry.context == context;
                                     }),
                      g_observers.end());
}

namespace {

// A window's property as bytes ("" when it has none).
std::string WindowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 8)
            value.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return value;
}

// The windows the manager lists, bottom to top.
std::vector<Window> ClientList(Display* display) {
    std::vector<Window> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const unsigned long* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        XFree(data);
    }
    return windows;
}

// A request of ours to the window manager about a window (EWMH: sent to the root window).
void AskManager(Display* display, Window window, const char* message, long l0, long l1, long l2, long l3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// While a box of the system's own is up, it is kept above other windows: a window kept above the others (a
// full-screen copy of the game) would stand in front of it, and the box would hold the keyboard unseen. SDL
// makes the box on a connection of its own and offers no such state, so a watcher on a connection of ours
// finds the box (a window the manager lists with the box's title, new since the box was asked for) and asks
// the window manager to keep it above and bring it forward.
class cBoxAbove {
public:
    explicit cBoxAbove(const std::string& title) : m_title(title) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        CatchXErrors();
        m_before = ClientList(m_display);
        m_thread = std::thread([this] { Watch(); });
    }
    ~cBoxAbove() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    cBoxAbove(const cBoxAbove&) = delete;
    cBoxAbove& operator=(const cBoxAbove&) = delete;

private:
    void Watch() {
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
        while (!m_stop) {
            for (Window window : ClientList(m_display)) {
                if (std::find(m_before.begin(), m_before.end(), window) != m_before.end())
                    continue;
                if (WindowProperty(m_display, window, netName) != m_title &&
                    WindowProperty(m_display, window, XA_WM_NAME) != m_title)
                    continue;
                // Asked as the player's own tools ask (source 2), which a manager that keeps new windows from
                // taking the focus still follows.
                AskManager(m_display, window, "_NET_WM_STATE", 1 /* add */, static_cast<long>(above), 0, 2);
                AskManager(m_display, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0);
                XFlush(m_display);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string m_title;
    Display* m_display = nullptr;
    std::vector<Window> m_before;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

} // namespace sdl

namespace {

// Whether a window manager runs on the window's X display: one names its check window on the root window.
bool UnderWindowManager(SDL_Window* native) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return named;
}

// The frame the manager put around the window: SDL learns it from the manager a moment after the window is
// framed, so it is waited for (half a second at most) where a manager runs. Zero without one.
void WaitForFrame(SDL_Window* native, int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    if (SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS)
        return;
    const bool managed = UnderWindowManager(native);
    for (int attempt = 0;; ++attempt) {
        SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right);
        if (!managed || top > 0 || left > 0 || bottom > 0 || right > 0 || attempt == 50)
            return;
        SDL_Delay(10);
        SDL_PumpEvents();
    }
}

class cSdlWindowBackend : public cWindowBackend {
    std::map<WindowHandle, bool> m_captioned;

public:
    bool RegisterWindowClass(const std::string& className, WindowProcedure procedure) override {
        if (!sdl::EnsureVideo()) {
            SetLastErrorCode(1);
            return false;
        }
        m_classes[className] = procedure;
        return true;
    }

    WindowHandle CreateAppWindow(const std::string& className, const std::string& title,
                                 WindowHandle parent) override {
        auto found = m_classes.find(className);
        if (found == m_classes.end()) {
            SetLastErrorCode(1407);
            return nullptr;
        }
        SDL_Window* native =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
        if (!native) {
            SetLastErrorCode(2);
            return nullptr;
        }
        auto window = std::make_unique<sWindow>();
        window->className = className;
        window->procedure = found->second;
        window->parent = parent;
        window->native = native;
        sdl::NoteXWindow(native);
        WindowHandle handle = window.get();
        m_windows.push_back(std::move(window));
        if (!parent) {
            m_appWindow = handle;
            NoteTopLevelWindow(handle);
        }
        return handle;
    }

    void DestroyWindow(WindowHandle window) override {
        if (SDL_Window* native = sdl::GetNativeWindow(window)) {
            // Our own destroy is no loss; a window already lost keeps its id known, its destroy fails.
            if (!sdl::WindowLost())
                sdl::ForgetXWindowOf(native);
            SDL_DestroyWindow(native);
        }
        window->native = nullptr;
        window->destroyed = true;
    }

    void ShowWindow(WindowHandle window, bool show) override {
        if (SDL_Window* native = sdl::GetNativeWindow(window))
            show ? SDL_ShowWindow(native) : SDL_HideWindow(native);
    }

    void SetWindowTitle(WindowHandle window, const std::string& title) override {
        if (SDL_Window* native = sdl::GetNativeWindow(window))
            SDL_SetWindowTitle(native, title.c_str());
    }

    std::string GetWindowTitle(WindowHandle window) override {
        SDL_Window* native = sdl::GetNativeWindow(window);
        return native ? SDL_GetWindowTitle(native) : "";
    }

    void SetWindowStyle(WindowHandle window, eWindowStyle style) override {
        // Remembered: SDL leaves the border alone while the window is full screen, so leaving full screen
        // puts the asked style on again.
        m_captioned[window] = style == eWindowStyle::Captioned;
        if (SDL_Window* native = sdl::GetNativeWindow(window))
            SDL_SetWindowBordered(native, style == eWindowStyle::Captioned ? SDL_TRUE : SDL_FALSE);
    }

    sRect GetFrameExtents(eWindowStyle style) override {
        sRect frame;
        SDL_Window* native = sdl::GetNativeWindow(m_appWindow);
        if (style != eWindowStyle::Captioned || !native)
            return frame;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) == 0)
            frame = sRect{left, top, right, bottom};
        return frame;
    }

    // x, y, width and height are the outer rectangle; SDL places and sizes the client area.
    void PlaceWindow(WindowHandle window, eZBand band, int32_t x, int32_t y, int32_t width, int32_t height,
                     bool keepGeometry) override {
        SDL_Window* native = sdl::GetNativeWindow(window);
        if (!native)
            return;
        if (!keepGeometry) {
            // A window placed at a size is a window on the desktop: it leaves full screen first. In full
            // screen SDL only notes the size for later, and without a window manager to restore it the
            // window would keep covering the display.
            if (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN) {
                SDL_SetWindowFullscreen(native, 0);
                auto captioned = m_captioned.find(window);
                if (captioned != m_captioned.end())
                    SDL_SetWindowBordered(native, captioned->second ? SDL_TRUE : SDL_FALSE);
            }
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS)
                top = left = bottom = right = 0;
            else
                SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right);
            // X holds sizes in 16 bits and places in 16 signed bits: a larger value ends the program with an
            // X error, so whatever comes here is held to what X takes.
            const int64_t kLargest = 32767;
            const auto size = [&](int64_t value) {
                return static_cast<int>(std::clamp<int64_t>(value, 1, kLargest));
            };
            const auto place = [&](int64_t value) {
                return static_cast<int>(std::clamp<int64_t>(value, -kLargest, kLargest));
            };
            SDL_SetWindowSize(native, size(int64_t(width) - left - right),
                              size(int64_t(height) - top - bottom));
            SDL_SetWindowPosition(native, place(int64_t(x) + left), place(int64_t(y) + top));
        }
        // After leaving full screen, which keeps the window's band as it was.
        if (band != eZBand::Keep)
            SDL_SetWindowAlwaysOnTop(native, band == eZBand::Topmost ? SDL_TRUE : SDL_FALSE);
        SDL_ShowWindow(native);
        if (!keepGeometry)
            KeepFrameOnDisplay(native, x, y);
    }

    // The frame may be known only now that the window is shown (the manager frames it then): the window was
    // placed as if it had none, and a frame round a window placed at the display's edge would stand over it.
    // The frame's top left corner, asked at x, y, is moved so that the whole frame lies on the display.
    void KeepFrameOnDisplay(SDL_Window* native, int32_t x, int32_t y) {
        int top = 0, left = 0, bottom = 0, right = 0;
        WaitForFrame(native, top, left, bottom, right);
        SDL_Rect bounds;
        const int index = SDL_GetWindowDisplayIndex(native);
        if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0)
            return;
        int width = 0, height = 0;
        SDL_GetWindowSize(native, &width, &height);
        const int64_t outerWidth = int64_t(width) + left + right,
                      outerHeight = int64_t(height) + top + bottom;
        const int64_t placedX = std::clamp<int64_t>(
            x, bounds.x, std::max<int64_t>(bounds.x, int64_t(bounds.x) + bounds.w - outerWidth));
        const int64_t placedY = std::clamp<int64_t>(
            y, bounds.y, std::max<int64_t>(bounds.y, int64_t(bounds.y) + bounds.h - outerHeight));
        if (placedX != x || placedY != y)
            SDL_SetWindowPosition(native, static_cast<int>(placedX + left), static_cast<int>(placedY + top));
    }

    void GetScreenSize(int32_t& width, int32_t& height) override {
        SDL_DisplayMode mode;
        if (sdl::EnsureVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = 1024;
            height = 768;
        }
    }

    bool HasFocus(WindowHandle window) override {
        SDL_Window* native = sdl::GetNativeWindow(window);
        return native && (SDL_GetWindowFlags(native) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    void Raise(WindowHandle window) override {
        if (SDL_Window* native = sdl::GetNativeWindow(window)) {
            SDL_ShowWindow(native);
            SDL_RaiseWindow(native);
        }
    }

    void RestoreWindow(WindowHandle window) override {
        if (SDL_Window* native = sdl::GetNativeWindow(window))
            SDL_RestoreWindow(native);
    }

    bool ShowSystemMessageBox(const std::string& title, const std::string& text) override {
        sdl::cBoxAbove above(title);
        // SDL shows it without its video being set up.
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0;
    }

    // SDL's box blocks until the player closes it and cannot be closed from here: a child process of its
    // own shows it (in a process group of its own, with anything SDL starts for the box), and the notice
    // ends that group.
    int ShowSystemNotice(const std::string& title, const std::string& text) override {
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            {
                sdl::cBoxAbove above(title);
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
            }
            _exit(0);
        }
        if (child < 0)
            return 0;
        // Here as well: the group stands before the first kill whichever process runs first.
        setpgid(child, child);
        return static_cast<int>(child);
    }

    void CloseSystemNotice(int id) override {
        kill(-static_cast<pid_t>(id), SIGKILL);
        kill(static_cast<pid_t>(id), SIGKILL);
        waitpid(static_cast<pid_t>(id), nullptr, 0);
    }

    void ApplyCursor(bool visible) override {
        if (sdl::EnsureVideo())
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    bool Pump(uint32_t waitMs) override {
        if (!sdl::EnsureVideo())
            return true;
        SDL_Event event;
        bool any = false;
        while (SDL_PollEvent(&event)) {
            any = true;
            Translate(event);
        }
        if (!any && waitMs > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)))
            Translate(event);
        // The window is gone, or the terminal hung up: the run ends and saves as on any way out.
        if (sdl::TakeWindowLoss() || sdl::TakeHangUp())
            QueueMessage(sMessage{nullptr, eMsg::Quit, 0, 0});
        return true;
    }

    bool WaitForEvents(uint32_t waitMs, bool inputWakes) override {
        bool came = inputWakes && m_inputCame;
        m_inputCame = false;
        if (!sdl::EnsureVideo()) {
            SDL_Delay(waitMs);
            return false;
        }
        const Uint32 start = SDL_GetTicks();
        while (!came && IsMessageQueueEmpty()) {
            const Uint32 spent = SDL_GetTicks() - start;
            SDL_Event event;
            if (spent >= waitMs || !SDL_WaitEventTimeout(&event, static_cast<int>(waitMs - spent)))
                break;
            Translate(event);
            came = inputWakes && m_inputCame;
            m_inputCame = false;
        }
        if (sdl::TakeWindowLoss() || sdl::TakeHangUp())
            QueueMessage(sMessage{nullptr, eMsg::Quit, 0, 0});
        return came || !IsMessageQueueEmpty();
    }

private:
    void Translate(const SDL_Event& event) {
        WindowHandle window = m_appWindow;
        // Whatever the player or the window manager did; the X server's own chatter does not count.
        if (event.type != SDL_SYSWMEVENT)
            m_inputCame = true;
        switch (event.type) {
        case SDL_QUIT:
            // A signal asking us to end (the session closing, a kill): the loop ends and the run saves as on
            // any way out. Only the player's close button goes through the game's close handler, which may
            // ask first.
            QueueMessage(sMessage{nullptr, eMsg::Quit, 0, 0});
            return;
        case SDL_SYSWMEVENT:
            sdl::NoteXEvent(*event.syswm.msg);
            return;
        case SDL_WINDOWEVENT:
            // The input side follows focus, the pointer's presence and the client size.
            sdl::NotifyObservers(event);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                QueueMessage(sMessage{window, eMsg::ActivateApp, 1, 0});
                QueueMessage(sMessage{window, eMsg::Activate, 1, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                QueueMessage(sMessage{window, eMsg::Activate, 0, 0});
                QueueMessage(sMessage{window, eMsg::ActivateApp, 0, 0});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                QueueMessage(sMessage{window, eMsg::SysCommand, kSysClose, 0});
                break;
            case SDL_WINDOWEVENT_RESTORED:
                QueueMessage(sMessage{window, eMsg::SysCommand, kSysRestore, 0});
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                QueueMessage(sMessage{window, eMsg::Paint, 0, 0});
                break;
            case SDL_WINDOWEVENT_ENTER:
                QueueMessage(sMessage{window, eMsg::SetCursor, 0, kHitClient});
                break;
            case SDL_WINDOWEVENT_LEAVE:
                QueueMessage(sMessage{window, eMsg::NcMouseMove, 0, 0});
                break;
            default:
                break;
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.clicks >= 2 && event.button.clicks % 2 == 0) {
                if (event.button.button == SDL_BUTTON_LEFT)
                    QueueMessage(sMessage{window, eMsg::LButtonDblClk, 0, 0});
                else if (event.button.button == SDL_BUTTON_MIDDLE)
                    QueueMessage(sMessage{window, eMsg::MButtonDblClk, 0, 0});
                else if (event.button.button == SDL_BUTTON_RIGHT)
                    QueueMessage(sMessage{window, eMsg::RButtonDblClk, 0, 0});
            }
            sdl::NotifyObservers(event);
            return;
        default:
            sdl::NotifyObservers(event);
            return;
        }
    }

    std::map<std::string, WindowProcedure> m_classes;
    std::vector<std::unique_ptr<sWindow>> m_windows;
    WindowHandle m_appWindow = nullptr;
    // An event came since the last wait for events.
    bool m_inputCame = false;
};

} // namespace

cWindowBackend* CreateSdlWindowBackend() {
    return new cSdlWindowBackend;
}

} // namespace platform
