/*
 * Plays the user's keyboard, mouse and joysticks for tests. Keys and mouse events go straight on
 * to the shared input state through the input functions, while joysticks and scripted failures
 * wait here, under one mutex, until the input code asks the backend for them. Characters come from
 * a built-in US layout, so typed text does not depend on the machine's keyboard settings.
 * ResetHeadlessInput returns both the script and the shared state to their start.
 */
#include <algorithm>
#include <mutex>

#include "platform/headless.h"
#include "platform/input_backend.h"

namespace platform {

namespace {

struct sScriptedJoystick {
    int32_t x = 0, y = 0;
    // Each entry is kHeld or 0.
    uint8_t buttons[kJoystickButtons] = {};
    int buttonCount = 12;
    bool attached = true;
};

// Scripted failures and joysticks; the user's keys and mouse go straight into the shared input state.
struct sHeadlessInput {
    std::mutex mutex;
    // One slot for each device kind, as DeviceKindIndex numbers them; each holds how many of the
    // coming calls fail.
    int failReads[3] = {};
    int refuseAcquires[3] = {};
    int failOpens[3] = {};
    int joystickCount = 0;
    sScriptedJoystick joysticks[kMaxJoysticks];
    // Marks one pending movement, given to the first mouse read that follows.
    bool moveAfterRead = false;
    int32_t afterX = 0, afterY = 0, afterZ = 0;
};

sHeadlessInput& InputScript() {
    // Never deleted, so threads still running while the process exits can go on using it.
    static sHeadlessInput* script = new sHeadlessInput;
    return *script;
}

// Uses up one scripted failure if there is one. The caller holds the script mutex.
bool TakeOne(int& counter) {
    if (counter <= 0)
        return false;
    --counter;
    return true;
}

// A US keyboard.
char32_t UsCharacter(uint8_t key) {
    // Each row is a first key code and the characters of the codes that follow it without a gap.
    // Key 0x12 falls in the row starting at 0x10, at position 2, and gives 'e'. A code outside the
    // rows, such as 0x2a, ends as 0 unless it is one of the two keys tested below.
    static const char* const rows[][2] = {
        {"\x02", "1234567890-="},
        {"\x10", "qwertyuiop[]"},
        {"\x1e", "asdfghjkl;'`"},
        {"\x2b", "\\zxcvbnm,./"},
    };
    for (const auto& row : rows) {
        uint8_t first = static_cast<uint8_t>(row[0][0]);
        size_t length = std::char_traits<char>::length(row[1]);
        if (key >= first && key < first + length)
            return static_cast<unsigned char>(row[1][key - first]);
    }
    if (key == kKeySpace)
        return ' ';
    if (key == kKeyOem102)
        return '\\';
    return 0;
}

// What Shift gives on the keys of a US keyboard that are not letters.
char32_t UsShifted(char32_t c) {
    // The two strings pair up by position and must stay equally long: '2' stands at index 2 of the
    // first, and index 2 of the second is '@'. A character not listed, such as a space, comes back
    // unchanged.
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    for (size_t i = 0; plain[i]; ++i)
        if (c == static_cast<unsigned char>(plain[i]))
            return static_cast<unsigned char>(shifted[i]);
    return c;
}

class cHeadlessInputBackend : public cInputBackend {
public:
    bool OpenDevice(sInputDevice& device) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        // Comes before the joystick test, so opening a joystick that does not exist also uses up a
        // scripted failure.
        if (TakeOne(script.failOpens[input::DeviceKindIndex(device.kind)]))
            return false;
        // Keyboard and mouse always open from here on. With a joystick count of 2, indexes 0 and 1
        // open and 2 does not.
        return device.kind != eDeviceKind::Joystick || device.index < script.joystickCount;
    }

    void CloseDevice(sInputDevice&) override {}

    int CountJoysticks() override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        return script.joystickCount;
    }

    bool IsJoystickAttached(sInputDevice& device) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        return device.index < script.joystickCount && script.joysticks[device.index].attached;
    }

    bool ReadJoystickRaw(sInputDevice& device, int32_t& x, int32_t& y,
                         uint8_t buttons[kJoystickButtons]) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        // On failure the caller's axes and buttons are left untouched.
        if (device.index >= script.joystickCount || !script.joysticks[device.index].attached)
            return false;
        const sScriptedJoystick& joystick = script.joysticks[device.index];
        x = joystick.x;
        y = joystick.y;
        std::copy(std::begin(joystick.buttons), std::end(joystick.buttons), buttons);
        return true;
    }

    int GetJoystickButtonCount(sInputDevice& device) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        // Tested against the size of the array, not the scripted count, so the answer does not
        // depend on the joystick being present or attached.
        return device.index < kMaxJoysticks ? script.joysticks[device.index].buttonCount : 0;
    }

    char32_t LayoutCharacter(uint8_t key) override { return UsCharacter(key); }

    // A US keyboard: Shift and Caps Lock change the case of letters, Shift the other keys; nothing at the
    // AltGr level (the right Alt, or Ctrl with Alt).
    int TypedCharacters(uint8_t key, const uint8_t state[kKeyboardStateSize], char16_t* out,
                        int capacity) override {
        char32_t c = UsCharacter(key);
        if (!c || capacity < 1)
            return 0;
        const bool control = state[kKeyLeftControl] || state[kKeyRightControl];
        // Ctrl alone does not count, so Ctrl with A still gives a character here.
        const bool altGr = state[kKeyRightAlt] || (state[kKeyLeftAlt] && control);
        if (altGr)
            return 0;
        const bool shift = state[kKeyLeftShift] || state[kKeyRightShift];
        // Shift and Caps Lock cancel each other out. With just one of them on, 'a' (0x61) becomes
        // 'A' (0x41); with both it stays 'a'. Caps Lock has no effect on the other keys.
        if (c >= 'a' && c <= 'z')
            c = shift != input::IsCapsLockOn() ? c - 0x20 : c;
        else if (shift)
            c = UsShifted(c);
        // Each character of this layout fits in one UTF-16 unit, so one is the most a key gives.
        out[0] = static_cast<char16_t>(c);
        return 1;
    }

    bool ShouldFailRead(eDeviceKind kind) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        return TakeOne(script.failReads[input::DeviceKindIndex(kind)]);
    }

    bool ShouldRefuseAcquire(eDeviceKind kind) override {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        return TakeOne(script.refuseAcquires[input::DeviceKindIndex(kind)]);
    }

    void AfterMouseRead() override {
        int32_t x, y, z;
        {
            sHeadlessInput& script = InputScript();
            std::lock_guard<std::mutex> lock(script.mutex);
            if (!script.moveAfterRead)
                return;
            // Cleared before the movement is sent, so it happens once even if sending it leads to
            // another read.
            script.moveAfterRead = false;
            x = script.afterX;
            y = script.afterY;
            z = script.afterZ;
        }
        // Sent after the script lock is released. Parts that are zero are left out, so a pure
        // wheel turn makes no motion event.
        if (x || y)
            headless::MoveMouse(x, y);
        if (z)
            input::NoteWheel(z);
    }
};

} // namespace

cInputBackend* CreateHeadlessInputBackend() {
    return new cHeadlessInputBackend;
}

namespace headless {

void SetKey(uint8_t key, bool down) {
    input::NoteKey(key, down);
}

void SetCapsLock(bool on) {
    input::NoteCapsLock(on);
}

void MoveMouse(int32_t dx, int32_t dy) {
    // The cursor goes first, so it is already in its new place when the motion is noted.
    input::MoveCursorBy(dx, dy);
    input::NoteMouseMotion(dx, dy);
}

void TurnWheel(int32_t dz) {
    input::NoteWheel(dz);
}

void SetMouseButton(int button, bool down) {
    input::NoteMouseButton(button, down);
}

void SetCursorPosition(int32_t x, int32_t y) {
    // Places the cursor without noting a motion, unlike MoveMouse.
    input::NoteCursor(x, y);
}

void SetMouseThreadWakeups(bool on) {
    input::SetMouseWakeups(on);
}

void SetClientSize(int32_t width, int32_t height) {
    input::NoteClientSize(width, height);
}

void MoveMouseAfterNextRead(int32_t dx, int32_t dy, int32_t dz) {
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    // One movement can wait at a time: a second call before the read replaces the first and does
    // not add to it.
    script.moveAfterRead = true;
    script.afterX = dx;
    script.afterY = dy;
    script.afterZ = dz;
}

void FailNextReads(eDeviceKind kind, int count) {
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failReads[input::DeviceKindIndex(kind)] = count;
}

void RefuseNextAcquires(eDeviceKind kind, int count) {
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.refuseAcquires[input::DeviceKindIndex(kind)] = count;
}

void FailNextOpens(eDeviceKind kind, int count) {
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failOpens[input::DeviceKindIndex(kind)] = count;
}

void SetJoystickCount(int count) {
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    // Negative counts become zero. The settings of the joysticks are kept, so lowering the count
    // and raising it again brings them back as they were.
    script.joystickCount = std::max(0, count);
}

void SetJoystickAxes(int index, int32_t x, int32_t y) {
    // The limit is the array size and not the current count, so a joystick can be set up before
    // SetJoystickCount makes it appear.
    if (index < 0 || index >= kMaxJoysticks)
        return;
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.joysticks[index].x = x;
    script.joysticks[index].y = y;
}

void SetJoystickButton(int index, int button, bool down) {
    if (index < 0 || index >= kMaxJoysticks || button < 0 || button >= kJoystickButtons)
        return;
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.joysticks[index].buttons[button] = down ? kHeld : 0;
}

void SetJoystickButtonCount(int index, int count) {
    if (index < 0 || index >= kMaxJoysticks)
        return;
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    // Changes only the number reported; the states of the buttons stay as they are.
    script.joysticks[index].buttonCount = count;
}

void SetJoystickAttached(int index, bool attached) {
    if (index < 0 || index >= kMaxJoysticks)
        return;
    sHeadlessInput& script = InputScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.joysticks[index].attached = attached;
}

sInputRecord GetInputRecord() {
    // Taken once, so the whole record comes from a single set of counts. Slot 0 is the keyboard, 1
    // the mouse and 2 the joysticks.
    input::sCounts counts = input::GetCounts();
    sInputRecord record;
    record.keyboardReads = counts.reads[0];
    record.keyboardAcquires = counts.acquires[0];
    record.mouseReads = counts.reads[1];
    record.mouseAcquires = counts.acquires[1];
    record.joystickReads = counts.reads[2];
    record.joystickAcquires = counts.acquires[2];
    record.joystickPolls = counts.polls;
    record.devicesOpen = counts.devicesOpen;
    return record;
}

} // namespace headless

void ResetHeadlessInput() {
    {
        sHeadlessInput& script = InputScript();
        std::lock_guard<std::mutex> lock(script.mutex);
        std::fill(std::begin(script.failReads), std::end(script.failReads), 0);
        std::fill(std::begin(script.refuseAcquires), std::end(script.refuseAcquires), 0);
        std::fill(std::begin(script.failOpens), std::end(script.failOpens), 0);
        script.joystickCount = 0;
        // Back to centred axes, no button held, 12 buttons and attached.
        for (sScriptedJoystick& joystick : script.joysticks)
            joystick = sScriptedJoystick();
        script.moveAfterRead = false;
    }
    // Called with the script lock released, because the backend's methods take that lock
    // themselves and would deadlock if reached from here while it was held.
    input::ResetForTests();
}

} // namespace platform
