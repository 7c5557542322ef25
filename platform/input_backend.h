#pragma once
// What each backend implements behind platform/input.h, and the shared device state that the backends feed
// with what the user does. Internal to platform/.

#include <deque>

#include "platform/input.h"

namespace platform {

struct sInputDevice {
    eDeviceKind kind = eDeviceKind::Keyboard;
    WindowHandle window = nullptr;
    eCooperation cooperation = eCooperation::Foreground;
    int references = 1;
    bool acquired = false;
    // Mouse: movement since the last read, presses since the last sampling read, the notification.
    int32_t moveX = 0, moveY = 0, moveZ = 0;
    bool pressed[kMouseButtons] = {};
    Event* notification = nullptr;
    // Keyboard: presses not read yet, oldest first.
    std::deque<sKeyPress> presses;
    // Joystick.
    int index = 0;
    int32_t rangeMin = -32768, rangeMax = 32767;
    int32_t deadZone = 0;
    void* native = nullptr;
};

class cInputBackend {
public:
    virtual ~cInputBackend() = default;
    // Main thread. A keyboard or mouse needs the window's events; a joystick its native device.
    virtual bool OpenDevice(sInputDevice& device) = 0;
    virtual void CloseDevice(sInputDevice& device) = 0;
    virtual int CountJoysticks() = 0;
    virtual bool IsJoystickAttached(sInputDevice& device) = 0;
    // Axes -32768..32767, buttons kHeld while down.
    virtual bool ReadJoystickRaw(sInputDevice& device, int32_t& x, int32_t& y,
                                 uint8_t buttons[kJoystickButtons]) = 0;
    virtual int GetJoystickButtonCount(sInputDevice& device) = 0;
    // The unshifted character a key types on the current layout, 0 when none.
    virtual char32_t LayoutCharacter(uint8_t key) = 0;
    // The characters (UTF-16) a printable key types on the current layout with the modifiers in force
    // (Shift, AltGr, Caps Lock, a dead key before it); 0 when it types nothing.
    virtual int TypedCharacters(uint8_t key, const uint8_t state[kKeyboardStateSize], char16_t* out,
                                int capacity) = 0;
    // Failure injection; asked with the shared state locked.
    virtual bool ShouldFailRead(eDeviceKind) { return false; }
    virtual bool ShouldRefuseAcquire(eDeviceKind) { return false; }
    // After a mouse read, outside the lock.
    virtual void AfterMouseRead() {}
};

cInputBackend& GetInputBackend();
cInputBackend* CreateSdlInputBackend();
cInputBackend* CreateHeadlessInputBackend();

// What the user did, from the backends (any thread). Mouse events signal every mouse notification.
namespace input {

void NoteKey(uint8_t key, bool down);
// The characters the latest unread press of the key typed (UTF-16, at most sKeyPress::kMaxText units).
void NoteKeyText(uint8_t key, const char16_t* text, int length);
void NoteCapsLock(bool on);
bool IsCapsLockOn();
void NoteMouseMotion(int32_t dx, int32_t dy);
void NoteWheel(int32_t dz);
void NoteMouseButton(int button, bool down);
// The cursor in client pixels, whether the pointer is over the window, and the client size.
void NoteCursor(int32_t x, int32_t y);
void MoveCursorBy(int32_t dx, int32_t dy);
void NotePointerInWindow(bool inside);
void NoteClientSize(int32_t width, int32_t height);
// The presented picture: a back buffer of backWidth x backHeight shown at (left, top, width, height) in a
// drawable of the given size. Cursor positions are then read in back-buffer pixels.
void NotePicture(int32_t drawableWidth, int32_t drawableHeight, int32_t left, int32_t top, int32_t width,
                 int32_t height, int32_t backWidth, int32_t backHeight);
// Losing focus releases every key and button (their releases will not be seen) and unacquires the
// foreground devices.
void NoteFocus(bool focused);

// Where a device kind's count sits in the tables of counts below and in the headless script.
inline int DeviceKindIndex(eDeviceKind kind) {
    return static_cast<int>(kind);
}

struct sCounts {
    int reads[3] = {};
    int acquires[3] = {};
    int polls = 0;
    int devicesOpen = 0;
};
sCounts GetCounts();
// Forgets keys, buttons and counts; focus on, cursor at (0, 0) inside a 1024 x 768 client area; the mice
// woken by their changes again.
void ResetForTests();
// Off: a change of the mouse no longer wakes the mouse threads, which then take nothing between frames;
// each frame's poll alone reads the mouse, one frame after a change, whatever the threads' timing.
void SetMouseWakeups(bool on);

} // namespace input

// The headless script's input part, forgotten by headless::Reset.
void ResetHeadlessInput();

} // namespace platform
