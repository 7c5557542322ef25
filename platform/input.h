#pragma once
// Keyboard, mouse and joysticks in the engine's terms. Devices are opened for a window and must be
// acquired before they deliver; a foreground device loses its acquisition when the window loses focus and
// cannot be acquired again until the focus is back, so its reads fail meanwhile.
//
// Key codes are the PC set-1 scan codes; keys that send the 0xE0 prefix take the code + 0x80.

#include <cstddef>
#include <cstdint>

#include "platform/thread.h"
#include "platform/window.h"

namespace platform {

enum eKey : uint8_t {
    kKeyEscape = 0x01,
    kKey1 = 0x02,
    kKey2 = 0x03,
    kKey3 = 0x04,
    kKey4 = 0x05,
    kKey5 = 0x06,
    kKey6 = 0x07,
    kKey7 = 0x08,
    kKey8 = 0x09,
    kKey9 = 0x0A,
    kKey0 = 0x0B,
    kKeyMinus = 0x0C,
    kKeyEquals = 0x0D,
    kKeyBackspace = 0x0E,
    kKeyTab = 0x0F,
    kKeyQ = 0x10,
    kKeyW = 0x11,
    kKeyE = 0x12,
    kKeyR = 0x13,
    kKeyT = 0x14,
    kKeyY = 0x15,
    kKeyU = 0x16,
    kKeyI = 0x17,
    kKeyO = 0x18,
    kKeyP = 0x19,
    kKeyLeftBracket = 0x1A,
    kKeyRightBracket = 0x1B,
    kKeyReturn = 0x1C,
    kKeyLeftControl = 0x1D,
    kKeyA = 0x1E,
    kKeyS = 0x1F,
    kKeyD = 0x20,
    kKeyF = 0x21,
    kKeyG = 0x22,
    kKeyH = 0x23,
    kKeyJ = 0x24,
    kKeyK = 0x25,
    kKeyL = 0x26,
    kKeySemicolon = 0x27,
    kKeyApostrophe = 0x28,
    kKeyGrave = 0x29,
    kKeyLeftShift = 0x2A,
    kKeyBackslash = 0x2B,
    kKeyZ = 0x2C,
    kKeyX = 0x2D,
    kKeyC = 0x2E,
    kKeyV = 0x2F,
    kKeyB = 0x30,
    kKeyN = 0x31,
    kKeyM = 0x32,
    kKeyComma = 0x33,
    kKeyPeriod = 0x34,
    kKeySlash = 0x35,
    kKeyRightShift = 0x36,
    kKeyNumpadMultiply = 0x37,
    kKeyLeftAlt = 0x38,
    kKeySpace = 0x39,
    kKeyCapsLock = 0x3A,
    kKeyF1 = 0x3B,
    kKeyF2 = 0x3C,
    kKeyF3 = 0x3D,
    kKeyF4 = 0x3E,
    kKeyF5 = 0x3F,
    kKeyF6 = 0x40,
    kKeyF7 = 0x41,
    kKeyF8 = 0x42,
    kKeyF9 = 0x43,
    kKeyF10 = 0x44,
    kKeyNumLock = 0x45,
    kKeyScrollLock = 0x46,
    kKeyNumpad7 = 0x47,
    kKeyNumpad8 = 0x48,
    kKeyNumpad9 = 0x49,
    kKeyNumpadMinus = 0x4A,
    kKeyNumpad4 = 0x4B,
    kKeyNumpad5 = 0x4C,
    kKeyNumpad6 = 0x4D,
    kKeyNumpadPlus = 0x4E,
    kKeyNumpad1 = 0x4F,
    kKeyNumpad2 = 0x50,
    kKeyNumpad3 = 0x51,
    kKeyNumpad0 = 0x52,
    kKeyNumpadPeriod = 0x53,
    kKeyOem102 = 0x56,
    kKeyF11 = 0x57,
    kKeyF12 = 0x58,
    kKeyNumpadEnter = 0x9C,
    kKeyRightControl = 0x9D,
    kKeyNumpadDivide = 0xB5,
    kKeyPrintScreen = 0xB7,
    kKeyRightAlt = 0xB8,
    kKeyPause = 0xC5,
    kKeyHome = 0xC7,
    kKeyUp = 0xC8,
    kKeyPageUp = 0xC9,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyEnd = 0xCF,
    kKeyDown = 0xD0,
    kKeyPageDown = 0xD1,
    kKeyInsert = 0xD2,
    kKeyDelete = 0xD3,
    kKeyLeftWindows = 0xDB,
    kKeyRightWindows = 0xDC,
    kKeyApps = 0xDD,
};

constexpr size_t kKeyboardStateSize = 256;
// A held key's or button's state byte.
constexpr uint8_t kHeld = 0x80;

constexpr int kMouseButtons = 4; // 0 left, 1 right, 2 middle, 3 first extra button
// One wheel notch.
constexpr int32_t kWheelStep = 120;

struct sMouseReading {
    int32_t x = 0, y = 0, z = 0; // movement since the previous read
    uint8_t buttons[kMouseButtons] = {};
};

constexpr int kMaxJoysticks = 4;
constexpr int kJoystickButtons = 32;

struct sJoystickReading {
    int32_t x = 0, y = 0; // scaled to the axis range, dead zone applied
    uint8_t buttons[kJoystickButtons] = {};
};

enum class eDeviceKind { Keyboard, Mouse, Joystick };
enum class eCooperation { Foreground, Background };

struct sInputDevice;
using InputDevice = sInputDevice*;

// Opening fails (null) when the system has no such input. Foreground devices need the window's focus.
InputDevice OpenKeyboard(WindowHandle window);
InputDevice OpenMouse(WindowHandle window, eCooperation cooperation);
// Attached joysticks, at most kMaxJoysticks of them; OpenJoystick takes an index below that count.
int CountJoysticks();
InputDevice OpenJoystick(int index, WindowHandle window);
int GetJoystickButtonCount(InputDevice device);
// Axis range (both axes) and dead zone in 1/10000 of the range; defaults -32768..32767 and 0.
bool SetJoystickRange(InputDevice device, int32_t minimum, int32_t maximum);
bool SetJoystickDeadZone(InputDevice device, int32_t deadZone);

// Devices are counted: one more holder takes a reference, each Release drops one; the last closes it.
void AddDeviceReference(InputDevice device);
void ReleaseDevice(InputDevice device);

bool AcquireDevice(InputDevice device);
void UnacquireDevice(InputDevice device);

// 256 bytes by key code, kHeld while down. Fails while the device is not acquired.
bool ReadKeyboard(InputDevice device, uint8_t state[kKeyboardStateSize]);

// A key that went down, with the modifiers held at that moment. A key held down is one press: the
// system's own repeats of it are not presses.
struct sKeyPress {
    static constexpr int kMaxText = 8;
    uint8_t key = 0;
    uint8_t modifiers = 0; // kModifier... bits
    // What the system's text input made of the press, where the backend has one (else computed on reading,
    // from the key and modifiers).
    bool hasText = false;
    uint8_t textLength = 0;
    char16_t text[kMaxText] = {};
};
constexpr uint8_t kModifierLeftShift = 1, kModifierRightShift = 2, kModifierLeftControl = 4,
                  kModifierRightControl = 8, kModifierLeftAlt = 16, kModifierRightAlt = 32;
// Keeps at most this many presses between two reads; older ones go first.
constexpr size_t kKeyPressQueue = 256;
// The presses since the previous read (or since the device was acquired), oldest first, at most capacity of
// them (the rest wait for the next read). -1 while the device is not acquired.
int ReadKeyPresses(InputDevice device, sKeyPress* out, int capacity);
// The keyboard state of the moment of a press, for KeyToChars: the press's key and modifiers held.
void KeyPressState(const sKeyPress& press, uint8_t state[kKeyboardStateSize]);
// The kModifier... bits of the modifier keys held in a keyboard state.
uint8_t KeyModifiers(const uint8_t state[kKeyboardStateSize]);

// A sampling read reports a button held now or pressed since the last sampling read: a click whose down and
// up arrive together is still seen once. A plain read reports only what is held now. Both return the
// movement since the previous read of either kind.
enum class eMouseRead { Plain, Sampling };
bool ReadMouse(InputDevice device, sMouseReading& reading, eMouseRead kind);
// Signalled on every mouse event the device receives; null stops it. The event must outlive the
// registration.
void SetMouseNotification(InputDevice device, Event* event);

// Poll fails when the joystick is gone or not acquired.
bool PollJoystick(InputDevice device);
bool ReadJoystick(InputDevice device, sJoystickReading& reading);

// The cursor in client pixels of the window, from any thread. False when it is not known. Once a device has
// presented into the window, these are pixels of its back buffer as the picture shows them (which keeps
// its shape inside a larger window, with bars beside it): positions over a bar fall outside the buffer.
bool GetCursorClientPosition(WindowHandle window, int32_t& x, int32_t& y);
bool IsCursorInClient(WindowHandle window);

// Typed text: the characters (UTF-16) a key gives on the current layout with the given keyboard state
// (Shift, Ctrl) and Caps Lock. Returns how many were written, 0 for keys that type nothing.
int KeyToChars(uint8_t key, const uint8_t state[kKeyboardStateSize], char16_t* out, int capacity);

} // namespace platform
