#pragma once
// Scripting the headless backend: time, messages, idle turns, focus, failures, and what the engine did
// to its window. The script runs out into a Quit message, so a test can never hang.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace platform::headless {

// Clock: the performance counter reads this value (frequency 1e9 ticks per second).
void SetCounter(int64_t ticks);
int64_t GetCounter();
constexpr int64_t kFrequency = 1000000000;

// Script items, taken in order. A message item is delivered by the message queue; an idle item makes one
// PeekMessage find the queue empty (and sets or advances the clock first).
void PushMessage(eMsg message, int64_t wparam = 0, int64_t lparam = 0);
void PushIdle(int64_t advanceTicks = 0, bool seen = true);
void PushIdleAt(int64_t counter);
// Called each time a turn of the loop takes an idle item (before that turn's frame), on the loop's thread
// and outside the backend's lock: a test acts between frames there, as a player would, and pushes the next
// items. Reset removes it. An idle item not `seen` gives a frame nobody looks at (platform::IsFrameSeen):
// the loop updates the game through it without drawing, as a long stretch of play runs faster.
void SetIdleHook(std::function<void()> hook);
size_t PendingScriptItems();
// Waits for events (the main loop spacing its frames) return at once and leave the clock alone, so that
// tests never wait; with this on, each wait moves the clock to its end instead, as real time would pass.
void SetWaitsMoveClock(bool on);
// With waits moving the clock: the player acts at that counter value, which ends the wait (one that input
// wakes) running then, with the clock at that moment.
void InputDuringWaitAt(int64_t counter);
bool MessageQueueEmpty();

// Focus: whether the application window is foreground and active.
void SetFocused(bool focused);
void SetScreenSize(int32_t width, int32_t height);
// The frame the window manager draws round a captioned window.
void SetFrameExtents(int32_t left, int32_t top, int32_t right, int32_t bottom);

void FailNextRegisterClass(uint32_t code);
void FailNextCreateWindow(uint32_t code);

struct sPlacement {
    eZBand band;
    int32_t x, y, width, height;
    bool keepGeometry;
};

struct sEventWait {
    uint32_t milliseconds;
    bool inputWakes;
};

struct sRecord {
    std::vector<std::string> titles;
    std::vector<eWindowStyle> styles;
    std::vector<sPlacement> placements;
    std::vector<bool> cursorsVisible;
    int shows = 0;
    int hides = 0;
    int raises = 0;
    int restores = 0;
    int windowsCreated = 0;
    // The system message boxes shown: title, then text.
    std::vector<std::pair<std::string, std::string>> systemMessageBoxes;
    // The system notices shown, and for how long (real seconds; -1 while one stands).
    struct sNotice {
        std::string title, text;
        double secondsShown = -1.0;
    };
    std::vector<sNotice> systemNotices;
    int windowsDestroyed = 0;
    int waits = 0;
    // The waits for events, in order.
    std::vector<sEventWait> eventWaits;
};
const sRecord& GetRecord();

// Input: the user's keyboard, mouse and joysticks as the input devices see them. Mouse events reach the
// acquired mouse devices and signal their notifications. Losing focus (SetFocused) releases every key.
void SetKey(uint8_t key, bool down);
void SetCapsLock(bool on);
void MoveMouse(int32_t dx, int32_t dy); // the cursor follows
void TurnWheel(int32_t dz);
void SetMouseButton(int button, bool down);
// Client pixels; outside the client rectangle the cursor is outside the window.
void SetCursorPosition(int32_t x, int32_t y);
void SetClientSize(int32_t width, int32_t height);
// Movement that arrives just after the next mouse read, before anything else can read.
void MoveMouseAfterNextRead(int32_t dx, int32_t dy, int32_t dz);
// The next count reads fail (the device is lost), acquisitions are refused, or opens fail.
void FailNextReads(eDeviceKind kind, int count);
void RefuseNextAcquires(eDeviceKind kind, int count);
void FailNextOpens(eDeviceKind kind, int count);
void SetJoystickCount(int count);
// Raw axes -32768..32767.
void SetJoystickAxes(int index, int32_t x, int32_t y);
void SetJoystickButton(int index, int button, bool down);
void SetJoystickButtonCount(int index, int count);
// A detached joystick fails its polls.
void SetJoystickAttached(int index, bool attached);

struct sInputRecord {
    int keyboardReads = 0, keyboardAcquires = 0;
    int mouseReads = 0, mouseAcquires = 0;
    int joystickReads = 0, joystickAcquires = 0, joystickPolls = 0;
    int devicesOpen = 0;
};
sInputRecord GetInputRecord();

// Off: the game sees a scripted mouse change on the frame after the next one, always, as its frame's own
// read of the mouse finds it (the mouse thread is not woken to take it between frames, which it may or may
// not do in time). Runs that must repeat frame for frame switch it off; Reset switches it on.
void SetMouseThreadWakeups(bool on);

// Forgets the script, the record, failures, queued messages and input; focus on, counter 0.
void Reset();

} // namespace platform::headless
