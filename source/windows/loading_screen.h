#pragma once
// The start of the game: a chain of logo windows plays while a worker thread builds the game's screens, and
// a loading screen follows the last logo and shows how far the building has come with its clips "loading",
// never ahead of the work. When everything is built and the progress has reached its end, the loading
// screen disappears (raising "on_complete") and deletes itself, the logos with it.
//
// The logos play last-created first: "portal_logo", "miravel_logo_splash", "kestrow_logo" when the splash
// group brings a texture "splash"; "miravel_logo", "kestrow_logo" otherwise. Each can be skipped by a click
// once it has shown for 0.3 s.
//
// Threads: Tick and LoadStep run on the loading thread, everything else on the main thread. The two share
// only the progress reached, the done flag and whether the logos have all gone, each published atomically
// after the work it reports.

#include <atomic>

#include "source/thread.h"
#include "source/windows/game_window.h"

class cLoadingScreen;

class cLogoWindow : public cGameWindow {
public:
    static constexpr float kSkipLock = 0.3f;

    // Below the scene camera (main thread), its content from the scene of that name when there is one, in
    // front at z -1000. The next window's "logo_end" becomes "false".
    cLogoWindow(const std::string& sceneName, cGameWindow* next, cLoadingScreen* owner);
    // Tells the loading screen it is gone.
    ~cLogoWindow() override;

    // A left click once the skip lock has run out starts disappearing at the point the logo's clips have
    // reached. The click is not consumed.
    bool HandleInput() override;
    void Update(float dt) override;
    // Working without content hides at once; disappearing shows the next window; closed marks the next
    // window's "logo_end" and closes the message boxes.
    void ChangeState(int32_t newState) override;

    // Shown when this logo starts disappearing; not owned.
    cGameWindow* next;
    float skipLock = kSkipLock;
    // The loading screen that owns this logo; null once either is gone.
    cLoadingScreen* owner;
};

class cLoadingScreen : public cGameWindow, public cThread {
public:
    // "loading" below the scene camera (main thread), from the scene "game_loading" when there is one; with
    // logos the chain is built and its first window shown at once. The thread waits for Start.
    explicit cLoadingScreen(bool withLogos);
    // Stops the thread (waiting for its turn to end), then lets the logos go.
    ~cLoadingScreen() override;

    // Follows the progress; once all is built the final close handler is installed, and once the progress
    // has reached its end the screen hides.
    void Update(float dt) override;
    // Disappearing raises "on_complete"; closed deletes the screen.
    void ChangeState(int32_t newState) override;
    // Called by the last logo as it starts disappearing: closing the window now ends the program; the
    // progress clips stand at their start, or at their end when everything is built already.
    void Show() override;

    // One turn of the loading thread: the message boxes first, then one loading step a turn; it ends once
    // every step has run and the logos have all gone, waiting for them without spinning.
    bool Tick() override;
    void Wake() override;

    // Loading thread: one step; false once no steps remain.
    virtual bool LoadStep() = 0;
    // Main thread, once every step has run: the close handler for the rest of the run.
    virtual void InstallCloseHandler() = 0;

    // Main thread: a logo changed its state or went.
    void OnLogoChanged();
    void ForgetLogo(cLogoWindow* logo);

    float GetTarget() const { return m_target.load(std::memory_order_acquire); }
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    bool LogosClosed() const { return m_logosClosed.load(std::memory_order_acquire); }

    // In creation order: the first plays last. Null when absent or gone.
    cLogoWindow* logos[3] = {nullptr, nullptr, nullptr};
    // The length of the progress clips, set by Show, and how far they have run.
    float duration = 0.0f;
    float progressTime = 0.0f;
    bool closeHandlerSwitched = false;

    // Main thread: stops the loading thread and waits for its turn to end (the first thing the destructors
    // do, the derived one too: the steps use its members).
    void StopLoading();

protected:
    // Loading thread: the progress the finished steps have reached (0 to 1).
    void SetTarget(float target) { m_target.store(target, std::memory_order_release); }

private:
    // The close handler while the screen is up: the screen goes and the program ends.
    void CloseWhileLoading(bool quitting);
    void PlaceProgress();

    tObjectHandler* m_completeHandler;
    std::atomic<float> m_target{0.0f};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_logosClosed{false};
    // Loading thread only.
    bool m_started = false;
    bool m_ownsCloseHandler = false;
    cEvent m_wake;
};
