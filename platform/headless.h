#pragma once
// Scripting the headless backend: time, messages, idle turns, focus, failures, and what the engine did
// to its window. The script runs out into a Quit message, so a test can never hang.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::headless {

// Clock: the performance counter reads this value (frequency 1e9 ticks per second).
void SetCounter(int64_t ticks);
int64_t GetCounter();
constexpr int64_t kFrequency = 1000000000;

// Script items, taken in order. A message item is delivered by the message queue; an idle item makes one
// PeekMessage find the queue empty (and sets or advances the clock first).
void PushMessage(eMsg message, int64_t wparam = 0, int64_t lparam = 0);
void PushIdle(int64_t advanceTicks = 0);
void PushIdleAt(int64_t counter);
size_t PendingScriptItems();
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
    int windowsDestroyed = 0;
    int waits = 0;
};
const sRecord& GetRecord();

// Forgets the script, the record, failures and queued messages; focus on, counter 0.
void Reset();

} // namespace platform::headless
