#pragma once
// The application shell: the one game window (a single running copy), the message pump and the
// variable-step main loop, activation listeners, window modes, title, cursor and high-resolution time.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "platform/window.h"
#include "source/delegate.h"
#include "source/singleton.h"

// Filled by the entry and passed to the run function and to window creation.
struct sStartupInfo {
    void* instance = nullptr;
    int32_t showCommand = 1;
    platform::WindowHandle parent = nullptr;
    const char* commandLine = "";
    // The run function then claims the data folder for this copy before anything else (cInstanceClaim).
    bool singleInstance = false;
};

// What the main loop drives; the top-level game object implements it.
class cFrameListener {
public:
    virtual bool IsDeviceReady() = 0;
    virtual ~cFrameListener() = default;
    // false asks the loop to end.
    virtual bool Update(float dt) = 0;
    virtual void UpdateInactive() = 0;
    virtual void Render() = 0;
};

class cWin32Application : public Singletone<cWin32Application> {
public:
    cWin32Application();
    ~cWin32Application() override;

    bool CreateAppWindow(const sStartupInfo& info, const std::string& className, const std::string& title);
    int64_t Run(cFrameListener* listener);
    void Quit() { m_quit = true; }

    void AddListener(const cDelegateHolder<bool>& listener);
    void RemoveListener(const cDelegateHolder<bool>& listener);
    void SetCloseHandler(const cDelegateHolder<bool>& handler) { m_closeHandler = handler; }
    // Button 0 left, 1 middle, 2 right.
    void SetDoubleClickHandler(int button, const cDelegateHolder<int>& handler);
    cDelegateHolder<int> GetDoubleClickHandler(int button) const;

    bool SetWindowMode(int32_t x, int32_t y, int32_t width, int32_t height, bool fullScreen);
    void SetTitle(const std::string& text);
    void SetTitleW(const std::u16string& text);
    platform::CursorHandle SetCursor(platform::CursorHandle cursor);
    double GetTime() const;
    bool IsForegroundActive() const;

    static int64_t StaticWndProc(platform::WindowHandle window, platform::eMsg message, int64_t wparam,
                                 int64_t lparam);
    int64_t WndProc(platform::WindowHandle window, platform::eMsg message, int64_t wparam, int64_t lparam);

    // Read directly by other components.
    platform::WindowHandle GetWindow() const { return m_window; }
    platform::CursorHandle GetArrowCursor() const { return m_arrowCursor; }
    int32_t GetClientWidth() const { return m_clientRect.right - m_clientRect.left; }
    int32_t GetClientHeight() const { return m_clientRect.bottom - m_clientRect.top; }
    const platform::sRect& GetClientRect() const { return m_clientRect; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsActive() const { return m_active.load(); }
    bool IsQuitting() const { return m_quit; }

    // How the picture changes by itself, as the frame listener tells each update: lively (something
    // plays once: a window coming, a zoom, a fade) is drawn at the full rate; steady (things move at an
    // even pace, as walkers do) at kSteadyFramesPerSecond and still (nothing but slow looping decoration)
    // at kStillFramesPerSecond while the player leaves the game alone. The player's input brings the full
    // rate back at once, for kInputLinger seconds after the last input.
    enum class ePictureMotion { Lively, Steady, Still };
    void SetPictureMotion(ePictureMotion motion) { m_pictureMotion = motion; }
    ePictureMotion GetPictureMotion() const { return m_pictureMotion; }
    // Both rates keep the step below the loop's 0.1 s cap, so time in the game keeps up with the clock, and
    // clocks and counters still tick by the second.
    static constexpr double kSteadyFramesPerSecond = 24.0;
    static constexpr double kStillFramesPerSecond = 15.0;
    static constexpr double kInputLinger = 1.0;

private:
    void NotifyListeners(bool active);
    // Waits, without drawing, until the next frame is due: frames come at most at the platform's frame-rate
    // limit (a swap that waits for the retrace spaces them already), fewer for a steady or still picture.
    // True when a message or the player's input came first and the turn ends without a frame.
    bool WaitForNextFrame();

    bool m_quit = false;
    bool m_loopStarted = false;
    // Read by worker threads (the mouse thread).
    std::atomic<bool> m_active{false};
    sStartupInfo m_startup;
    platform::WindowHandle m_window = nullptr;
    platform::CursorHandle m_currentCursor = nullptr;
    platform::CursorHandle m_arrowCursor = nullptr;
    platform::sRect m_clientRect;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    bool m_fullScreen = false;
    int64_t m_frequency = 1;
    std::vector<cDelegateHolder<bool>> m_listeners;
    cDelegateHolder<bool> m_closeHandler;
    std::array<cDelegateHolder<int>, 3> m_doubleClickHandlers;
    ePictureMotion m_pictureMotion = ePictureMotion::Lively;
    // When the last frame was due (or began, after a late one), and when input last woke the loop.
    double m_lastFrame = -1e300;
    double m_lastInput = -1e300;
};

// One running copy for each data folder: the run function claims the folder before it reads or writes
// anything in it, and holds it until everything is written (the claim outlives the singletons).
class cInstanceClaim {
public:
    cInstanceClaim() = default;
    ~cInstanceClaim();
    cInstanceClaim(const cInstanceClaim&) = delete;
    cInstanceClaim& operator=(const cInstanceClaim&) = delete;

    // False when another copy runs on the folder: that copy has been asked to bring its window forward
    // (GetAnswer tells what it said last). A copy on its way out, or one that cannot be reached, is waited
    // for a while: once it has gone this copy holds the folder. `waitingForLeavingCopy` is called as the
    // wait for a copy on its way out begins. True for the first copy, and when no lock can be taken at all:
    // a game that cannot lock its folder still starts, and its report says why.
    bool Claim(const std::string& folder, const std::string& name,
               const std::function<void()>& waitingForLeavingCopy = nullptr);
    bool Answered() const { return m_answer == platform::eRaise::Answered; }
    platform::eRaise GetAnswer() const { return m_answer; }
    // What kept the claim from being whole (a folder that cannot be written), for the log once it is open;
    // empty when nothing did.
    const std::string& GetReport() const { return m_report; }
    // How long a copy on its way out is waited for (30 s).
    static void SetLeavingWaitForTests(uint32_t milliseconds);

private:
    bool m_held = false;
    platform::eRaise m_answer = platform::eRaise::Unreached;
    std::string m_report;
};

// The entry's choice of working folder: the current folder when it holds "data" or "resources.dat",
// else the program's own folder. Returns the folder made current.
std::string ChooseWorkingFolder();
