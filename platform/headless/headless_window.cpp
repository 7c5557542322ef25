/*
 * Simulates a window system without a display: window calls are written to a record and answered
 * from settings, while input and time come from a script of messages and idle steps. Pump moves
 * leading messages into the message queue and PeekIdle takes one idle step, which moves the
 * counter. The backend and the scripting functions share one static state under one mutex. That
 * mutex is not recursive, so it is released before the idle hook runs or the message queue is
 * called. Reset restores the settings, script and record but keeps window classes, windows and
 * titles.
 */
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/headless.h"
#include "platform/input_backend.h"
#include "platform/window_backend.h"

namespace platform {

namespace {

// One step of the script: a message to queue or, with idle set, a change of the clock. For an idle
// item ticks is added to the counter, or replaces it when absolute is set, and message is not
// used.
struct sScriptItem {
    bool idle = false;
    bool absolute = false;
    bool seen = true; // an idle item's frame is drawn
    int64_t ticks = 0;
    sMessage message;
};

struct sHeadlessState {
    std::mutex mutex;
    int64_t counter = 0;
    std::deque<sScriptItem> script;
    bool focused = true;
    int32_t screenWidth = 1920;
    int32_t screenHeight = 1080;
    // Left, top, right, bottom. Handed out for the captioned style alone; other styles get a
    // default rectangle.
    sRect frame{4, 24, 4, 4};
    // One-shot error codes: the next register or create call stores the code as the last error,
    // clears it here and fails. Zero means no failure is pending, so zero cannot be injected.
    uint32_t failRegister = 0;
    uint32_t failCreate = 0;
    headless::sRecord record;
    // When each notice of the record came.
    std::vector<std::chrono::steady_clock::time_point> noticesShownAt;
    std::map<std::string, WindowProcedure> classes;
    // Owns the windows. DestroyWindow only marks a window and Reset leaves this list alone, so a
    // handle stays a valid pointer for as long as this state lives.
    std::vector<std::unique_ptr<sWindow>> windows;
    std::map<WindowHandle, std::string> titles;
    // The latest window created without a parent. Scripted messages that name no window go to it.
    WindowHandle appWindow = nullptr;
    std::function<void()> idleHook;
    bool waitsMoveClock = false;
    // Counter value at which scripted input ends a wait; negative means none is set.
    int64_t wakeAt = -1;
    bool frameSeen = true; // of the last idle item taken
};

// Built on first use, so scripting works before any backend has been created.
sHeadlessState& WindowState() {
    static sHeadlessState state;
    return state;
}

class cHeadlessWindowBackend : public cWindowBackend {
public:
    bool RegisterWindowClass(const std::string& className, WindowProcedure procedure) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.failRegister) {
            SetLastErrorCode(state.failRegister);
            state.failRegister = 0;
            return false;
        }
        // Registering a name again replaces its procedure for later windows; each window took its
        // procedure when it was created.
        state.classes[className] = procedure;
        return true;
    }

    WindowHandle CreateAppWindow(const std::string& className, const std::string& title,
                                 WindowHandle parent) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Tested before the class lookup, so an injected failure is used up and reported even when
        // the class name is unknown.
        if (state.failCreate) {
            SetLastErrorCode(state.failCreate);
            state.failCreate = 0;
            return nullptr;
        }
        auto found = state.classes.find(className);
        if (found == state.classes.end()) {
            SetLastErrorCode(1407); // no such class
            return nullptr;
        }
        auto window = std::make_unique<sWindow>();
        window->className = className;
        window->procedure = found->second;
        window->parent = parent;
        // The handle is the address of the heap object, so neither the move into the list nor
        // later growth of the list changes it.
        WindowHandle handle = window.get();
        state.windows.push_back(std::move(window));
        state.titles[handle] = title;
        state.record.titles.push_back(title);
        ++state.record.windowsCreated;
        // Child windows never become the target of scripted messages; a second parentless window
        // takes over from the first.
        if (!parent) {
            state.appWindow = handle;
            NoteTopLevelWindow(handle);
        }
        return handle;
    }

    bool ShowSystemMessageBox(const std::string& title, const std::string& text) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.systemMessageBoxes.emplace_back(title, text);
        return true;
    }

    int ShowSystemNotice(const std::string& title, const std::string& text) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The -1 stands until CloseSystemNotice fills in the time. Both lists grow together, so
        // one index serves both, and the id returned is that index plus one: the first notice gets
        // 1.
        state.record.systemNotices.push_back(headless::sRecord::sNotice{title, text, -1.0});
        state.noticesShownAt.push_back(std::chrono::steady_clock::now());
        return static_cast<int>(state.record.systemNotices.size());
    }

    void CloseSystemNotice(int id) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Ids outside 1 to the number of notices are ignored, such as one kept across a Reset that
        // emptied the list.
        if (id < 1 || static_cast<size_t>(id) > state.record.systemNotices.size())
            return;
        const size_t index = static_cast<size_t>(id - 1);
        // Measured in real time, not by the scripted counter. Closing the same notice again
        // overwrites the value with the longer span.
        state.record.systemNotices[index].secondsShown =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - state.noticesShownAt[index]).count();
    }

    void DestroyWindow(WindowHandle window) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The object is kept so that code still holding the handle can read the flag. The handle
        // must not be null.
        window->destroyed = true;
        ++state.record.windowsDestroyed;
    }

    void ShowWindow(WindowHandle, bool show) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The conditional yields the chosen counter itself, so the increment changes the record
        // and not a copy.
        ++(show ? state.record.shows : state.record.hides);
    }

    void SetWindowTitle(WindowHandle window, const std::string& title) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.titles[window] = title;
        state.record.titles.push_back(title);
    }

    std::string GetWindowTitle(WindowHandle window) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // A handle without a title gives an empty string, and the lookup adds an entry for it.
        return state.titles[window];
    }

    void SetWindowStyle(WindowHandle, eWindowStyle style) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.styles.push_back(style);
    }

    sRect GetFrameExtents(eWindowStyle style) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        return style == eWindowStyle::Captioned ? state.frame : sRect{};
    }

    void PlaceWindow(WindowHandle, eZBand band, int32_t x, int32_t y, int32_t width, int32_t height,
                     bool keepGeometry) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.placements.push_back(headless::sPlacement{band, x, y, width, height, keepGeometry});
    }

    void GetScreenSize(int32_t& width, int32_t& height) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        width = state.screenWidth;
        height = state.screenHeight;
    }

    bool HasFocus(WindowHandle) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.focused;
    }

    void Raise(WindowHandle) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.record.raises;
    }

    void RestoreWindow(WindowHandle) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.record.restores;
    }

    void ApplyCursor(bool visible) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.cursorsVisible.push_back(visible);
    }

    // Moves the script's leading messages into the queue. With waitMs > 0 the caller is waiting for a
    // message: idle items are time passing and are consumed. An exhausted script posts Quit.
    bool Pump(uint32_t waitMs) override {
        sHeadlessState& state = WindowState();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (waitMs > 0)
            ++state.record.waits;
        bool moved = false;
        // With the script A, idle, B, Pump(0) queues A and stops at the idle item. A second
        // Pump(0) moves nothing yet still returns true, because the script is not empty. Pump(5)
        // at that point would apply the idle item and queue B.
        while (!state.script.empty()) {
            sScriptItem item = state.script.front();
            if (item.idle) {
                // Once a message has moved, a waiting caller stops here too; otherwise the clock
                // would run ahead before that message was handled.
                if (waitMs == 0 || moved)
                    break;
                state.script.pop_front();
                ApplyClock(state, item);
                continue;
            }
            state.script.pop_front();
            // Filled in at delivery and not in PushMessage, so messages can be scripted before the
            // window exists.
            if (!item.message.window)
                item.message.window = state.appWindow;
            // The item is a copy already taken off the script, so the script may change while the
            // mutex is free; the loop looks at it afresh after locking again.
            lock.unlock();
            QueueMessage(item.message);
            lock.lock();
            moved = true;
        }
        if (!moved && state.script.empty()) {
            lock.unlock();
            // Quit waits until the queue has drained, so messages delivered earlier are handled
            // before it.
            if (IsMessageQueueEmpty())
                PostQuitMessage(0);
            return false;
        }
        return true;
    }

    bool PeekIdle() override {
        sHeadlessState& state = WindowState();
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // Returns false while a message is in front: Pump has to deliver it before the idle
            // item behind it can be taken.
            if (state.script.empty() || !state.script.front().idle)
                return false;
            ApplyClock(state, state.script.front());
            state.frameSeen = state.script.front().seen;
            state.script.pop_front();
            // Copied under the lock, so the hook may call SetIdleHook and replace itself while it
            // runs.
            hook = state.idleHook;
        }
        // Unlocked: the hook scripts input and pushes the next items.
        if (hook)
            hook();
        return true;
    }

    bool IsFrameSeen() override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.frameSeen;
    }

    // Never sleeps. Where a test lets waits take scripted time the clock moves to the wait's end, or to the
    // input it scripted for a moment inside it.
    bool WaitForEvents(uint32_t waitMs, bool inputWakes) override {
        sHeadlessState& state = WindowState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.eventWaits.push_back(headless::sEventWait{waitMs, inputWakes});
        if (!state.waitsMoveClock)
            return false;
        // Widened to 64 bits before multiplying so long waits do not overflow. The ticks per
        // millisecond are a whole number, with any remainder dropped.
        const int64_t end = state.counter + static_cast<int64_t>(waitMs) * (headless::kFrequency / 1000);
        // With the counter at 100 and the end at 600, a wake at 300 moves the counter to 300 and
        // returns true. A wake at 50 is already past: the counter stays at 100 and the result is
        // still true. A wake at 900 is kept for a later wait, and this one ends at 600 with false.
        if (inputWakes && state.wakeAt >= 0 && state.wakeAt <= end) {
            state.counter = std::max(state.counter, state.wakeAt);
            state.wakeAt = -1;
            return true;
        }
        state.counter = end;
        return false;
    }

private:
    // The caller must hold the mutex. An absolute item may also set the clock back.
    static void ApplyClock(sHeadlessState& state, const sScriptItem& item) {
        if (item.absolute)
            state.counter = item.ticks;
        else
            state.counter += item.ticks;
    }
};

} // namespace

cWindowBackend* CreateHeadlessWindowBackend() {
    return new cHeadlessWindowBackend;
}

namespace headless {

void SetCounter(int64_t ticks) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().counter = ticks;
}

int64_t GetCounter() {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    return WindowState().counter;
}

void PushMessage(eMsg message, int64_t wparam, int64_t lparam) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    sScriptItem item;
    item.message = sMessage{nullptr, message, wparam, lparam};
    WindowState().script.push_back(item);
}

void PushIdle(int64_t advanceTicks, bool seen) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    sScriptItem item;
    item.idle = true;
    item.seen = seen;
    item.ticks = advanceTicks;
    WindowState().script.push_back(item);
}

// Sets the counter to a fixed value when the item is taken, whatever it was before. The frame of
// such an item counts as seen.
void PushIdleAt(int64_t counter) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    sScriptItem item;
    item.idle = true;
    item.absolute = true;
    item.ticks = counter;
    WindowState().script.push_back(item);
}

// PeekIdle runs the hook after each idle item it takes; idle items consumed by a waiting Pump do
// not run it. An empty function turns it off.
void SetIdleHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().idleHook = std::move(hook);
}

size_t PendingScriptItems() {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    return WindowState().script.size();
}

bool MessageQueueEmpty() {
    return IsMessageQueueEmpty();
}

void SetWaitsMoveClock(bool on) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().waitsMoveClock = on;
}

// Takes effect only in a wait that input can wake, and only while SetWaitsMoveClock is on. It
// serves one wait and is then cleared.
void InputDuringWaitAt(int64_t counter) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().wakeAt = counter;
}

void SetFocused(bool focused) {
    {
        std::lock_guard<std::mutex> lock(WindowState().mutex);
        WindowState().focused = focused;
    }
    // Called with the mutex released, since HasFocus takes the same mutex and would deadlock if it
    // were reached from here.
    input::NoteFocus(focused);
}

void SetScreenSize(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().screenWidth = width;
    WindowState().screenHeight = height;
}

void SetFrameExtents(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().frame = sRect{left, top, right, bottom};
}

void FailNextRegisterClass(uint32_t code) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().failRegister = code;
}

void FailNextCreateWindow(uint32_t code) {
    std::lock_guard<std::mutex> lock(WindowState().mutex);
    WindowState().failCreate = code;
}

// Refers to the live record: later window calls and Reset show through it, so copy whatever must
// outlast them.
const sRecord& GetRecord() {
    return WindowState().record;
}

void Reset() {
    GetWindowBackend(); // make sure the headless backend exists
    {
        std::lock_guard<std::mutex> lock(WindowState().mutex);
        sHeadlessState& state = WindowState();
        state.counter = 0;
        state.script.clear();
        state.focused = true;
        state.screenWidth = 1920;
        state.screenHeight = 1080;
        state.frame = sRect{4, 24, 4, 4};
        state.failRegister = 0;
        state.failCreate = 0;
        state.record = sRecord();
        state.noticesShownAt.clear();
        // Until another parentless window is created, scripted messages that name no window are
        // queued with a null one.
        state.appWindow = nullptr;
        state.idleHook = nullptr;
        state.waitsMoveClock = false;
        state.wakeAt = -1;
        state.frameSeen = true;
    }
    ClearMessageQueueForTests();
    ClearLastErrorCode();
    ResetHeadlessInput();
}

} // namespace headless

} // namespace platform
