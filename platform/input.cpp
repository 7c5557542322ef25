/*
 * Collects what the backends report through the input::Note... functions in one locked hub, and
 * hands it to callers through devices they open, acquire and read. Keys, buttons, cursor and focus
 * are held once for all devices; movement, remembered clicks and queued key presses are held per
 * device, so two readers don't consume each other's. A device has to be opened and then acquired
 * before a read succeeds, and losing the focus ends the acquisition of foreground devices. Typed
 * text takes its own path: presses queue with their modifiers, and KeyPressState rebuilds a
 * keyboard state from which KeyToChars works out the characters.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/input_backend.h"
#include "platform/platform.h"

namespace platform {

namespace {

// What the backends report, shared by every device. The mouse thread reads the mouse while the main thread
// pumps events into it, so everything here is under one lock.
struct sHub {
    // Not recursive: code holding it must not call a function here that locks again, such as
    // UnacquireDevice or the Note functions. The same goes for backend hooks that are asked while
    // it is held.
    std::mutex mutex;
    // Pointers only, not ownership. Open adds a device and ReleaseDevice removes it before
    // deleting it, both under the lock, so a loop over the list meets live devices.
    std::vector<sInputDevice*> devices;
    // Indexed by key code, kHeld or 0. A uint8_t code cannot exceed the 256 entries, so no bounds
    // check is needed.
    uint8_t keys[kKeyboardStateSize] = {};
    bool capsLock = false;
    bool buttons[kMouseButtons] = {};
    bool focused = true;
    // Client pixels, signed because the cursor may lie outside the client area.
    int32_t cursorX = 0, cursorY = 0;
    bool pointerInWindow = true;
    int32_t clientWidth = 1024, clientHeight = 768;
    // Where the presented picture lies (in pixels of a drawable of that size) and the back buffer's size:
    // cursor positions are given in back-buffer pixels, as the picture shows them.
    bool pictureKnown = false;
    // These sizes and the ones below mean something only while pictureKnown is set.
    int32_t drawableWidth = 0, drawableHeight = 0;
    int32_t pictureLeft = 0, pictureTop = 0, pictureWidth = 0, pictureHeight = 0;
    int32_t backWidth = 0, backHeight = 0;
    // Whether a change of the mouse wakes the mouse threads at once.
    bool wakeMice = true;
    // The devicesOpen member is not kept up to date here; GetCounts fills it in its copy.
    input::sCounts counts;
};

// Built on first use; C++ makes that initialisation thread-safe, so the first call may come from
// any thread.
sHub& Hub() {
    static sHub* hub = new sHub; // outlives exit-time destructors of devices' holders
    return *hub;
}

bool IsForeground(const sInputDevice& device) {
    return device.cooperation == eCooperation::Foreground;
}

// The caller holds the lock. That is what lets SetMouseNotification withdraw an event without a
// Set on it still being under way.
void SignalMice(sHub& hub) {
    if (!hub.wakeMice)
        return;
    for (sInputDevice* device : hub.devices)
        if (device->kind == eDeviceKind::Mouse && device->notification)
            device->notification->Set();
}

// The modifier keys a press remembers, with their bits.
struct sModifierKey {
    uint8_t key;
    uint8_t bit;
};
// Read in both directions: KeyModifiers packs held keys into bits and KeyPressState unpacks them.
// Left Shift with right Alt, for example, is 1 + 32 = 33.
const sModifierKey kModifierKeys[] = {{kKeyLeftShift, kModifierLeftShift},     {kKeyRightShift, kModifierRightShift},
                                      {kKeyLeftControl, kModifierLeftControl}, {kKeyRightControl, kModifierRightControl},
                                      {kKeyLeftAlt, kModifierLeftAlt},         {kKeyRightAlt, kModifierRightAlt}};

// Compares raw client pixels, with the far edges excluded: in a client 1024 wide, x = 1023 is
// inside and 1024 is not.
bool CursorInClient(const sHub& hub) {
    return hub.pointerInWindow && hub.cursorX >= 0 && hub.cursorY >= 0 && hub.cursorX < hub.clientWidth &&
           hub.cursorY < hub.clientHeight;
}

// Read preconditions shared by every kind; the caller holds the lock. A failed read loses the
// acquisition, as a lost device does, so the caller has to acquire again.
bool CanRead(sHub& hub, sInputDevice& device) {
    // Counted before the checks, so failed attempts show in the counts too.
    ++hub.counts.reads[input::DeviceKindIndex(device.kind)];
    if (!device.acquired)
        return false;
    // The backend is asked only once the device is acquired and the focus check has passed.
    if ((IsForeground(device) && !hub.focused) || GetInputBackend().ShouldFailRead(device.kind)) {
        device.acquired = false;
        return false;
    }
    return true;
}

// Returns a device with one reference, which belongs to the caller. The unique_ptr frees it if the
// backend refuses or the list cannot grow; release() gives it up only once it is registered.
InputDevice Open(eDeviceKind kind, WindowHandle window, eCooperation cooperation, int index) {
    auto device = std::make_unique<sInputDevice>();
    device->kind = kind;
    device->window = window;
    device->cooperation = cooperation;
    device->index = index;
    // Runs before the lock is taken, so a backend may report state while it opens the device.
    // Events reach the device only after it joins the list below.
    if (!GetInputBackend().OpenDevice(*device))
        return nullptr;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.devices.push_back(device.get());
    return device.release();
}

// Maps a raw axis value to the range in three steps: to -1..1, through the dead zone, then around
// the centre of the range. Raw 16384 with a dead zone of 2000 and a range of -1000..1000 goes from
// about 0.5 to 0.375 and ends as 375.
int32_t ScaleAxis(int32_t raw, int32_t minimum, int32_t maximum, int32_t deadZone) {
    // Dividing by 32767 lets full positive travel reach exactly 1; -32768 would fall just below
    // -1, hence the clamp.
    double value = std::clamp(static_cast<double>(raw) / 32767.0, -1.0, 1.0);
    double zone = std::clamp(deadZone, 0, 10000) / 10000.0;
    double magnitude = std::fabs(value);
    // What lies past the zone is stretched over the full travel, so the axis leaves the centre
    // smoothly instead of jumping. With a zone of 0.2, an input of 0.2 gives 0, 0.6 gives 0.5 and
    // 1.0 gives 1.0.
    magnitude = magnitude <= zone || zone >= 1.0 ? 0.0 : (magnitude - zone) / (1.0 - zone);
    // Widened to double before adding and subtracting, since extreme int32_t limits would
    // overflow.
    double centre = (static_cast<double>(minimum) + static_cast<double>(maximum)) / 2.0;
    double half = (static_cast<double>(maximum) - static_cast<double>(minimum)) / 2.0;
    return static_cast<int32_t>(std::lround(centre + (value < 0 ? -magnitude : magnitude) * half));
}

} // namespace

// The choice is made on the first call and kept for the life of the process, so headless mode has
// to be settled before then.
cInputBackend& GetInputBackend() {
    static std::unique_ptr<cInputBackend> backend(IsHeadless() ? CreateHeadlessInputBackend()
                                                               : CreateSdlInputBackend());
    return *backend;
}

InputDevice OpenKeyboard(WindowHandle window) {
    return Open(eDeviceKind::Keyboard, window, eCooperation::Foreground, 0);
}

InputDevice OpenMouse(WindowHandle window, eCooperation cooperation) {
    return Open(eDeviceKind::Mouse, window, cooperation, 0);
}

int CountJoysticks() {
    return std::min(GetInputBackend().CountJoysticks(), kMaxJoysticks);
}

InputDevice OpenJoystick(int index, WindowHandle window) {
    // The count is asked afresh at each open, so an index that was valid earlier can be refused
    // once a joystick is gone.
    if (index < 0 || index >= CountJoysticks())
        return nullptr;
    return Open(eDeviceKind::Joystick, window, eCooperation::Foreground, index);
}

int GetJoystickButtonCount(InputDevice device) {
    if (!device || device->kind != eDeviceKind::Joystick)
        return 0;
    // Capped because a reading has room for kJoystickButtons and no more.
    return std::min(GetInputBackend().GetJoystickButtonCount(*device), kJoystickButtons);
}

// An empty or reversed range is refused and the old one stays. Both limits change under one lock,
// so ReadJoystick never copies a mixed pair.
bool SetJoystickRange(InputDevice device, int32_t minimum, int32_t maximum) {
    if (!device || device->kind != eDeviceKind::Joystick || minimum >= maximum)
        return false;
    std::lock_guard<std::mutex> lock(Hub().mutex);
    device->rangeMin = minimum;
    device->rangeMax = maximum;
    return true;
}

// 10000 is accepted and covers the whole travel, which leaves the axis at its centre.
bool SetJoystickDeadZone(InputDevice device, int32_t deadZone) {
    if (!device || device->kind != eDeviceKind::Joystick || deadZone < 0 || deadZone > 10000)
        return false;
    std::lock_guard<std::mutex> lock(Hub().mutex);
    device->deadZone = deadZone;
    return true;
}

void AddDeviceReference(InputDevice device) {
    if (!device)
        return;
    std::lock_guard<std::mutex> lock(Hub().mutex);
    ++device->references;
}

// The last release takes the device off the list under the lock, and only then closes and deletes
// it. After the removal no Note function can reach it, so the rest needs no lock.
void ReleaseDevice(InputDevice device) {
    if (!device)
        return;
    sHub& hub = Hub();
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        if (--device->references > 0)
            return;
        hub.devices.erase(std::remove(hub.devices.begin(), hub.devices.end(), device), hub.devices.end());
    }
    GetInputBackend().CloseDevice(*device);
    delete device;
}

// A refusal changes nothing but the count: a device that was already acquired stays so.
bool AcquireDevice(InputDevice device) {
    if (!device)
        return false;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    ++hub.counts.acquires[input::DeviceKindIndex(device->kind)];
    if (GetInputBackend().ShouldRefuseAcquire(device->kind))
        return false;
    if (IsForeground(*device) && !hub.focused)
        return false;
    // Only the step from unacquired to acquired clears the leftovers. Acquiring a device again
    // while it is held succeeds and keeps its unread movement and presses.
    if (!device->acquired) {
        // Nothing that happened while unacquired is reported.
        device->acquired = true;
        device->moveX = device->moveY = device->moveZ = 0;
        std::fill(std::begin(device->pressed), std::end(device->pressed), false);
        device->presses.clear();
    }
    return true;
}

// Clears the flag alone; unread movement and presses stay in the device until the next acquisition
// discards them.
void UnacquireDevice(InputDevice device) {
    if (!device)
        return;
    std::lock_guard<std::mutex> lock(Hub().mutex);
    device->acquired = false;
}

bool ReadKeyboard(InputDevice device, uint8_t state[kKeyboardStateSize]) {
    if (!device || device->kind != eDeviceKind::Keyboard)
        return false;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (!CanRead(hub, *device))
        return false;
    // Copies the shared key table, so reading consumes nothing. On failure the caller's buffer is
    // left as it was.
    std::memcpy(state, hub.keys, kKeyboardStateSize);
    return true;
}

// Returns 0 when nothing is waiting, which callers must tell apart from -1 for a bad argument or a
// device that cannot be read.
int ReadKeyPresses(InputDevice device, sKeyPress* out, int capacity) {
    if (!device || device->kind != eDeviceKind::Keyboard || !out || capacity < 0)
        return -1;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Read with the keyboard's state in the same frame: that read counts and fails the device.
    if (!device->acquired || (IsForeground(*device) && !hub.focused))
        return -1;
    int n = 0;
    while (n < capacity && !device->presses.empty()) {
        out[n++] = device->presses.front();
        device->presses.pop_front();
    }
    return n;
}

// The inverse of KeyModifiers, plus the key itself: C pressed with modifiers 5 marks left Shift
// (1), left Control (4) and C as held, and nothing else.
void KeyPressState(const sKeyPress& press, uint8_t state[kKeyboardStateSize]) {
    std::memset(state, 0, kKeyboardStateSize);
    for (const sModifierKey& modifier : kModifierKeys)
        if (press.modifiers & modifier.bit)
            state[modifier.key] = kHeld;
    state[press.key] = kHeld;
}

// Takes any non-zero byte as held, not just kHeld.
uint8_t KeyModifiers(const uint8_t state[kKeyboardStateSize]) {
    uint8_t modifiers = 0;
    for (const sModifierKey& modifier : kModifierKeys)
        if (state[modifier.key])
            modifiers |= modifier.bit;
    return modifiers;
}

// Moves the gathered movement and button state out of the device under one lock, so an event
// arriving meanwhile falls wholly into this read or the next.
bool ReadMouse(InputDevice device, sMouseReading& reading, eMouseRead kind) {
    if (!device || device->kind != eDeviceKind::Mouse)
        return false;
    sHub& hub = Hub();
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        if (!CanRead(hub, *device))
            return false;
        reading.x = device->moveX;
        reading.y = device->moveY;
        reading.z = device->moveZ;
        // Cleared by both kinds of read, so plain and sampling readers of one device share its
        // movement between them.
        device->moveX = device->moveY = device->moveZ = 0;
        // A click that goes down and up between two sampling reads leaves hub.buttons false but
        // pressed true: the first read reports kHeld and clears the mark, the next reports 0. A
        // plain read leaves the mark for the sampling reader.
        for (int i = 0; i < kMouseButtons; ++i) {
            bool down = hub.buttons[i] || (kind == eMouseRead::Sampling && device->pressed[i]);
            reading.buttons[i] = down ? kHeld : 0;
            if (kind == eMouseRead::Sampling)
                device->pressed[i] = false;
        }
    }
    GetInputBackend().AfterMouseRead();
    return true;
}

// Signals are sent under this same lock, so once a call with null returns, this device will not
// set the old event again.
void SetMouseNotification(InputDevice device, Event* event) {
    if (!device || device->kind != eDeviceKind::Mouse)
        return;
    std::lock_guard<std::mutex> lock(Hub().mutex);
    device->notification = event;
}

// Checks acquisition and focus under the lock, then asks the backend about the hardware without
// it.
bool PollJoystick(InputDevice device) {
    if (!device || device->kind != eDeviceKind::Joystick)
        return false;
    sHub& hub = Hub();
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        ++hub.counts.polls;
        if (!device->acquired || !hub.focused)
            return false;
    }
    if (!GetInputBackend().IsJoystickAttached(*device)) {
        // Takes the lock itself, which is why the block above has to end first.
        UnacquireDevice(device);
        return false;
    }
    return true;
}

// Copies the axis settings under the lock and reads the hardware outside it, so a slow joystick
// does not hold up mouse and keyboard events.
bool ReadJoystick(InputDevice device, sJoystickReading& reading) {
    if (!device || device->kind != eDeviceKind::Joystick)
        return false;
    sHub& hub = Hub();
    int32_t minimum, maximum, deadZone;
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        if (!CanRead(hub, *device))
            return false;
        minimum = device->rangeMin;
        maximum = device->rangeMax;
        deadZone = device->deadZone;
    }
    int32_t x = 0, y = 0;
    uint8_t buttons[kJoystickButtons] = {};
    if (!GetInputBackend().ReadJoystickRaw(*device, x, y, buttons)) {
        // A failed hardware read loses the acquisition, as a failed CanRead does; the caller's
        // reading is untouched.
        UnacquireDevice(device);
        return false;
    }
    reading.x = ScaleAxis(x, minimum, maximum, deadZone);
    reading.y = ScaleAxis(y, minimum, maximum, deadZone);
    for (int i = 0; i < kJoystickButtons; ++i)
        reading.buttons[i] = buttons[i] ? kHeld : 0;
    return true;
}

namespace {

// floor(a * b / c) for a of any sign.
int32_t ScaleFloor(int64_t a, int64_t b, int64_t c) {
    int64_t n = a * b;
    int64_t q = n / c;
    if ((n % c != 0) && ((n < 0) != (c < 0)))
        --q;
    return static_cast<int32_t>(q);
}

} // namespace

// The window is only checked for null; the position is the shared one. For a client 1000 wide, a
// drawable of 2000 and a back buffer of 800 shown 1600 wide from 200, x = 600 becomes 1200 and
// then 500, while x = 50 becomes 100 and then -50, in the left bar.
bool GetCursorClientPosition(WindowHandle window, int32_t& x, int32_t& y) {
    if (!window)
        return false;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    x = hub.cursorX;
    y = hub.cursorY;
    // The size checks keep the divisors below from being zero. When one fails, the plain client
    // position is returned.
    if (hub.pictureKnown && hub.pictureWidth > 0 && hub.pictureHeight > 0 && hub.clientWidth > 0 &&
        hub.clientHeight > 0) {
        // Window pixels to drawable pixels (they differ on high-density screens), then into the picture.
        int32_t dx = ScaleFloor(x, hub.drawableWidth, hub.clientWidth);
        int32_t dy = ScaleFloor(y, hub.drawableHeight, hub.clientHeight);
        x = ScaleFloor(dx - hub.pictureLeft, hub.backWidth, hub.pictureWidth);
        y = ScaleFloor(dy - hub.pictureTop, hub.backHeight, hub.pictureHeight);
    }
    return true;
}

// Judged by the client area and not by the picture, so a cursor over a bar still counts as inside.
bool IsCursorInClient(WindowHandle window) {
    if (!window)
        return false;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    return CursorInClient(hub);
}

namespace {

bool IsHeldIn(const uint8_t state[kKeyboardStateSize], uint8_t a, uint8_t b) {
    return state[a] != 0 || state[b] != 0;
}

// Writes a single UTF-16 unit. The callers pass codes below 0x80, so the narrowing loses nothing.
int Put(char32_t c, char16_t* out, int capacity) {
    if (capacity < 1)
        return 0;
    out[0] = static_cast<char16_t>(c);
    return 1;
}

// The code Ctrl gives with a key whose unshifted character is c, by the PC keyboard's convention: letters
// 1 to 26, the bracket keys and the backslash the escape and separator codes, Ctrl+Shift on 6 and the
// minus the last two; 0 when the combination types nothing (Ctrl+Shift+2 would give NUL, which no text
// can hold).
char32_t ControlCode(char32_t c, bool shift) {
    // Tested before Shift, so Ctrl+Shift+Space still types a space.
    if (c == ' ')
        return ' ';
    if (shift)
        return c == '6' ? 0x1E : c == '-' ? 0x1F : 0;
    // Relies on c being the unshifted, lower-case letter: 'c' gives 3.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    switch (c) {
    case '[':
        return 0x1B;
    case '\\':
        return 0x1C;
    case ']':
        return 0x1D;
    default:
        return 0;
    }
}

} // namespace

// Goes from the fixed to the layout-dependent: keys with set codes first, then keys that type
// nothing, then control codes, and last the backend's layout.
int KeyToChars(uint8_t key, const uint8_t state[kKeyboardStateSize], char16_t* out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    const bool shift = IsHeldIn(state, kKeyLeftShift, kKeyRightShift);
    const bool control = IsHeldIn(state, kKeyLeftControl, kKeyRightControl);
    const bool alt = IsHeldIn(state, kKeyLeftAlt, kKeyRightAlt);
    // Ctrl turns keys into control codes; with Alt as well it is AltGr on layouts that have one.
    const bool controlCodes = control && !alt;
    // Has to come before the keypad test below: the keypad's minus (0x4A) and plus (0x4E) lie
    // within its range and would otherwise type nothing.
    switch (key) {
    case kKeyEscape:
        return Put(0x1B, out, capacity);
    case kKeyBackspace:
        // Plain gives 0x08, Ctrl gives 0x7F and Ctrl+Shift gives nothing. Return follows the same
        // pattern with 0x0D and 0x0A.
        return controlCodes ? (shift ? 0 : Put(0x7F, out, capacity)) : Put(0x08, out, capacity);
    case kKeyTab:
        return controlCodes ? 0 : Put(0x09, out, capacity);
    case kKeyReturn:
        return controlCodes ? (shift ? 0 : Put(0x0A, out, capacity)) : Put(0x0D, out, capacity);
    case kKeyNumpadMultiply:
        return controlCodes ? 0 : Put('*', out, capacity);
    case kKeyNumpadMinus:
        return controlCodes ? 0 : Put('-', out, capacity);
    case kKeyNumpadPlus:
        return controlCodes ? 0 : Put('+', out, capacity);
    default:
        break;
    }
    // Keypad digits are cursor keys to typed text; extended keys type nothing.
    if (key >= 0x80 || (key >= kKeyNumpad7 && key <= kKeyNumpadPeriod))
        return 0;
    // A key without a layout character arrives as 0, matches no case in ControlCode and types
    // nothing.
    if (controlCodes) {
        char32_t code = ControlCode(GetInputBackend().LayoutCharacter(key), shift);
        return code ? Put(code, out, capacity) : 0;
    }
    // The left Alt alone is no shift state of a layout: it types nothing.
    if (state[kKeyLeftAlt] && !control)
        return 0;
    // Reached with Shift, with right Alt, or with Ctrl and Alt together, so the backend sees the
    // full state and can resolve AltGr.
    return GetInputBackend().TypedCharacters(key, state, out, capacity);
}

namespace input {

void NoteKey(uint8_t key, bool down) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Each press is kept in order for the reader of typed text, which may read less often than keys come;
    // a down for a key already down is the system repeating it.
    if (down && !hub.keys[key]) {
        sKeyPress press;
        press.key = key;
        // Taken before the key itself is marked down, so a press of Shift does not carry its own
        // bit.
        press.modifiers = KeyModifiers(hub.keys);
        for (sInputDevice* device : hub.devices) {
            if (device->kind != eDeviceKind::Keyboard || !device->acquired)
                continue;
            // A full queue drops its oldest press, which bounds memory when nobody reads it.
            if (device->presses.size() >= kKeyPressQueue)
                device->presses.pop_front();
            device->presses.push_back(press);
        }
    }
    // Updated last, because the test above needs the previous state to tell a new press from a
    // repeat.
    hub.keys[key] = down ? kHeld : 0;
}

// Has to follow the NoteKey of the same press. If that press has already been read, or was never
// queued, the text goes nowhere.
void NoteKeyText(uint8_t key, const char16_t* text, int length) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // A negative length becomes 0 and a long text is cut to the room in sKeyPress. Length 0 still
    // sets hasText, recording that the press typed nothing.
    length = std::clamp(length, 0, sKeyPress::kMaxText);
    for (sInputDevice* device : hub.devices) {
        if (device->kind != eDeviceKind::Keyboard)
            continue;
        // Searched from the newest, so with the same key queued twice the later press gets the
        // text.
        for (auto press = device->presses.rbegin(); press != device->presses.rend(); ++press) {
            if (press->key != key)
                continue;
            press->hasText = true;
            press->textLength = static_cast<uint8_t>(length);
            std::copy(text, text + length, press->text);
            break;
        }
    }
}

void NoteCapsLock(bool on) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.capsLock = on;
}

bool IsCapsLockOn() {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    return hub.capsLock;
}

void NoteMouseMotion(int32_t dx, int32_t dy) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    for (sInputDevice* device : hub.devices) {
        if (device->kind == eDeviceKind::Mouse && device->acquired) {
            device->moveX += dx;
            device->moveY += dy;
        }
    }
    // Signalled after the movement is added, so a woken thread finds it in its next read.
    SignalMice(hub);
}

void NoteWheel(int32_t dz) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    for (sInputDevice* device : hub.devices)
        if (device->kind == eDeviceKind::Mouse && device->acquired)
            device->moveZ += dz;
    SignalMice(hub);
}

void NoteMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtons)
        return;
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Recorded wherever the cursor is, so a plain read sees a button held outside the client area
    // too.
    hub.buttons[button] = down;
    // A press outside the client area is not ours to remember.
    if (down && CursorInClient(hub))
        for (sInputDevice* device : hub.devices)
            if (device->kind == eDeviceKind::Mouse && device->acquired)
                device->pressed[button] = true;
    SignalMice(hub);
}

void NoteCursor(int32_t x, int32_t y) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.cursorX = x;
    hub.cursorY = y;
}

// Does not clamp: the cursor can run out of the client area, and CursorInClient then reports it as
// outside.
void MoveCursorBy(int32_t dx, int32_t dy) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.cursorX += dx;
    hub.cursorY += dy;
}

void NotePointerInWindow(bool inside) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.pointerInWindow = inside;
}

void NoteClientSize(int32_t width, int32_t height) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.clientWidth = width;
    hub.clientHeight = height;
}

// All values change under one lock, so a cursor query never mixes an old picture with a new one.
void NotePicture(int32_t drawableWidth, int32_t drawableHeight, int32_t left, int32_t top, int32_t width,
                 int32_t height, int32_t backWidth, int32_t backHeight) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.pictureKnown = true;
    hub.drawableWidth = drawableWidth;
    hub.drawableHeight = drawableHeight;
    hub.pictureLeft = left;
    hub.pictureTop = top;
    hub.pictureWidth = width;
    hub.pictureHeight = height;
    hub.backWidth = backWidth;
    hub.backHeight = backHeight;
}

// Regaining the focus only sets the flag; foreground devices stay unacquired until their holders
// acquire them again.
void NoteFocus(bool focused) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.focused = focused;
    if (focused)
        return;
    std::fill(std::begin(hub.keys), std::end(hub.keys), 0);
    std::fill(std::begin(hub.buttons), std::end(hub.buttons), false);
    // A background mouse keeps its acquisition and goes on gathering movement.
    for (sInputDevice* device : hub.devices)
        if (IsForeground(*device))
            device->acquired = false;
}

sCounts GetCounts() {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    sCounts counts = hub.counts;
    counts.devicesOpen = static_cast<int>(hub.devices.size());
    return counts;
}

// Open devices stay on the list and keep their own state, including acquisition and unread input.
void ResetForTests() {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    std::fill(std::begin(hub.keys), std::end(hub.keys), 0);
    std::fill(std::begin(hub.buttons), std::end(hub.buttons), false);
    hub.capsLock = false;
    hub.focused = true;
    hub.cursorX = hub.cursorY = 0;
    hub.pointerInWindow = true;
    hub.clientWidth = 1024;
    hub.clientHeight = 768;
    // Enough to retire the stored picture, since its sizes are ignored while this is false.
    hub.pictureKnown = false;
    hub.wakeMice = true;
    hub.counts = sCounts();
}

// Only the signal is switched off; movement and presses still gather in the devices for the next
// read.
void SetMouseWakeups(bool on) {
    sHub& hub = Hub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.wakeMice = on;
}

} // namespace input

} // namespace platform
