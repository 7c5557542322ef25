/*
 * Polls the keyboard, mouse and joysticks once a frame into pairs of current and previous buffers,
 * from which presses and changes can be told. Init opens the devices, hooks into the application's
 * callbacks and starts a thread that shares the mouse; the destructor unhooks, stops the thread
 * and only then releases the devices. Update runs its steps in a fixed order: the key combos
 * derive from the keyboard buffer just read, and the cursor step adds up the deltas that the mouse
 * and joystick steps left behind.
 */
#include "source/input_manager.h"

#include <cstring>

#include "source/mouse_thread.h"
#include "sources/win32/application.h"

namespace {

// Counts the attempts after the first read, so a device that stays lost costs six reads per poll.
constexpr int kRetries = 5;

// A lost device is acquired again and read once more, up to five times.
bool ReadKeyboardRetrying(platform::InputDevice keyboard, uint8_t* state) {
    if (platform::ReadKeyboard(keyboard, state))
        return true;
    for (int retry = 0; retry < kRetries; ++retry) {
        platform::AcquireDevice(keyboard);
        if (platform::ReadKeyboard(keyboard, state))
            return true;
    }
    return false;
}

// Works like the keyboard version. After false the reading is not to be used; PollMouse replaces
// it with an empty one.
bool ReadMouseRetrying(platform::InputDevice mouse, platform::sMouseReading& reading) {
    if (platform::ReadMouse(mouse, reading, platform::eMouseRead::Plain))
        return true;
    for (int retry = 0; retry < kRetries; ++retry) {
        platform::AcquireDevice(mouse);
        if (platform::ReadMouse(mouse, reading, platform::eMouseRead::Plain))
            return true;
    }
    return false;
}

// The || binds tighter than the ?:, so a held byte of 0x80 in either key gives 1.
uint8_t EitherHeld(const uint8_t* keys, uint8_t a, uint8_t b) {
    return keys[a] || keys[b] ? 1 : 0;
}

} // namespace

// The trailing parentheses zero both buffers, so the first frame is compared with a state in which
// nothing is held.
sInputState::sInputState() : current(new uint8_t[kSize]()), previous(new uint8_t[kSize]()) {}

sInputState::~sInputState() {
    delete[] current;
    delete[] previous;
}

bool sInputState::HasChanged() const {
    return std::memcmp(current, previous, static_cast<size_t>(compareLength)) != 0;
}

// Exchanges the pointers only. Until the caller refills it, current holds the state from before
// previous, not an empty one.
void sInputState::Swap() {
    uint8_t* older = previous;
    previous = current;
    current = older;
}

cInputManager::cInputManager() {
    // In slot order. The 4 of the combo slot covers Enter, Alt, Ctrl and Shift and leaves out the
    // any-key byte at 255.
    static const int32_t lengths[kInputSlots] = {255, 4, 5, 15, 15, 15, 15};
    for (int slot = 0; slot < kInputSlots; ++slot)
        m_states[slot].compareLength = lengths[slot];
}

cInputManager::~cInputManager() {
    // Nothing may call back into a destroyed manager.
    if (cWin32Application* application = cWin32Application::Peek()) {
        application->RemoveListener(MemberDelegate(this, &cInputManager::OnApplicationActivate));
        cDelegateHolder<int> mine = MemberDelegate(this, &cInputManager::OnDoubleClick);
        // Another owner may have put its own handler on a button since Init, so a button is
        // cleared only while it still holds this manager's.
        for (int button = 0; button < 3; ++button)
            if (DelegateHoldersEqual(application->GetDoubleClickHandler(button), mine))
                application->SetDoubleClickHandler(button, cDelegateHolder<int>());
    }
    // The mouse thread reads the mouse and signals the sample event: it stops before either goes.
    delete m_mouseThread;
    m_mouseThread = nullptr;
    for (platform::InputDevice& device : m_devices) {
        if (device) {
            platform::UnacquireDevice(device);
            platform::ReleaseDevice(device);
            device = nullptr;
        }
    }
}

// A false return leaves the devices opened so far in their slots, where the destructor releases
// them.
bool cInputManager::Init(bool withJoysticks) {
    cWin32Application* application = cWin32Application::Instance();
    cDelegateHolder<int> doubleClick = MemberDelegate(this, &cInputManager::OnDoubleClick);
    for (int button = 0; button < 3; ++button)
        application->SetDoubleClickHandler(button, doubleClick);

    // The devices belong to the top-level window; inside another window the mouse works in the background.
    platform::WindowHandle topLevel = application->GetWindow();
    bool insideAnother = false;
    // Climbs to the outermost window by asking each parent for its own parent until there is none.
    while (platform::WindowHandle parent = platform::GetParentWindow(topLevel)) {
        topLevel = parent;
        insideAnother = true;
    }
    if (!topLevel)
        return false;

    m_devices[kSlotKeyboard] = platform::OpenKeyboard(topLevel);
    if (!m_devices[kSlotKeyboard])
        return false;
    m_devices[kSlotKeyCombos] = m_devices[kSlotKeyboard];
    // Both slots hold the same keyboard, and the destructor releases each slot separately, so the
    // second slot needs a reference of its own.
    platform::AddDeviceReference(m_devices[kSlotKeyCombos]);

    m_devices[kSlotMouse] = platform::OpenMouse(topLevel, insideAnother ? platform::eCooperation::Background
                                                                        : platform::eCooperation::Foreground);
    if (!m_devices[kSlotMouse])
        return false;

    m_mouseThread = new cMouseThread(&m_sampleEvent, m_devices[kSlotMouse]);

    if (withJoysticks) {
        // Slots are filled in order, so the frame's walk over them can stop at the first empty one.
        int count = platform::CountJoysticks();
        int slot = kSlotJoystick1;
        // At most four joysticks fit, in slots 3 to 6. One that does not open takes no slot: if
        // index 0 fails and index 1 opens, index 1 lands in slot 3.
        for (int index = 0; index < count && slot < kInputSlots; ++index) {
            platform::InputDevice joystick = platform::OpenJoystick(index, topLevel);
            if (!joystick)
                continue;
            platform::UnacquireDevice(joystick);
            platform::AcquireDevice(joystick);
            platform::SetJoystickRange(joystick, -10, 10);
            platform::SetJoystickDeadZone(joystick, 1000);
            m_devices[slot++] = joystick;
        }
    }

    // The mouse position starts at the real cursor, or stays at zero when that cannot be read.
    int32_t x = 0, y = 0;
    if (platform::GetCursorClientPosition(application->GetWindow(), x, y)) {
        m_positions[kSlotMouse].x = static_cast<float>(x);
        m_positions[kSlotMouse].y = static_cast<float>(y);
    }
    m_positions[kSlotMouse].z = 0.0f;

    // Started last, once the devices and the starting position are in place.
    m_mouseThread->Start();
    application->AddListener(MemberDelegate(this, &cInputManager::OnApplicationActivate));
    return true;
}

bool cInputManager::Update(float) {
    // Raised before polling, so the new number belongs to the presses gathered below.
    ++m_frame;
    PollKeyboard();
    UpdateKeyCombos();
    PollMouse();
    UpdateJoysticks();
    UpdateCursor();
    return true;
}

void cInputManager::PollKeyboard() {
    platform::InputDevice keyboard = m_devices[kSlotKeyboard];
    if (!keyboard)
        return;
    sInputState& state = m_states[kSlotKeyboard];
    // Last frame's keys must move to previous before the read overwrites current. When the read
    // fails, the copy makes both buffers equal, so no key counts as newly pressed.
    state.Swap();
    // Without a fresh read the keys stay as they were last frame: the buffer's own contents are two frames
    // old and would replay presses that already happened.
    if (!ReadKeyboardRetrying(keyboard, state.current))
        std::memcpy(state.current, state.previous, sInputState::kSize);
    m_presses.clear();
    platform::sKeyPress presses[64];
    // Drains the waiting presses in batches of 64 until a call yields none. With 70 waiting, the
    // calls give 64, then 6, then the one that ends the loop.
    for (;;) {
        const int n = platform::ReadKeyPresses(keyboard, presses, 64);
        if (n <= 0)
            break;
        m_presses.insert(m_presses.end(), presses, presses + n);
    }
}

// Has to follow PollKeyboard, whose two buffers it compares and condenses into the combo bytes.
void cInputManager::UpdateKeyCombos() {
    sInputState& keyboard = m_states[kSlotKeyboard];
    keyboard.changed = keyboard.HasChanged();
    const uint8_t* keys = keyboard.current;
    sInputState& combos = m_states[kSlotKeyCombos];
    combos.Swap();
    combos.current[kComboEnter] = EitherHeld(keys, platform::kKeyReturn, platform::kKeyNumpadEnter);
    combos.current[kComboAlt] = EitherHeld(keys, platform::kKeyLeftAlt, platform::kKeyRightAlt);
    combos.current[kComboCtrl] = EitherHeld(keys, platform::kKeyLeftControl, platform::kKeyRightControl);
    combos.current[kComboShift] = EitherHeld(keys, platform::kKeyLeftShift, platform::kKeyRightShift);
    combos.changed = combos.HasChanged();
    uint8_t any = 0;
    for (int k = 0; k < sInputState::kSize; ++k)
        any |= keys[k];
    // Lies outside the four bytes that HasChanged compares: holding only a letter key sets this
    // byte but leaves the combo slot's changed flag false.
    combos.current[kComboAnyKey] = any ? 1 : 0;
}

void cInputManager::PollMouse() {
    platform::InputDevice mouse = m_devices[kSlotMouse];
    if (!mouse || !m_mouseThread)
        return;
    sInputState& state = m_states[kSlotMouse];
    // The zero timeout asks whether the thread has signalled without holding up the frame.
    state.changed = m_sampleEvent.Wait(0);

    float x, y, z;
    float freshX, freshY, freshZ;
    {
        // Held from the device read to the fresh sample, so that the device, the button latches
        // and the gathered movement are handled as one step.
        cCriticalSectionLock lock(m_mouseThread->GetLock());
        platform::sMouseReading reading;
        if (!ReadMouseRetrying(mouse, reading))
            reading = platform::sMouseReading();
        state.Swap();
        // Buttons come from the thread's latches; the reading above supplies movement only. The
        // shift keeps the top bit, so 0x80 becomes 1.
        for (int i = 0; i < platform::kMouseButtons; ++i)
            state.current[i] = static_cast<uint8_t>(m_mouseThread->GetLatchedButton(i) >> 7);
        // Movement the thread gathered is taken out of its accumulator, so it counts in this frame only.
        float takenX, takenY, takenZ;
        m_mouseThread->TakeMovement(takenX, takenY, takenZ);
        // The frame's movement is the sum of both sources: 3 read here and 5 gathered by the
        // thread give 8.
        x = static_cast<float>(reading.x) + takenX;
        y = static_cast<float>(reading.y) + takenY;
        z = static_cast<float>(reading.z) + takenZ;
        // Comes after the latches and the movement have been read for this frame. The getters
        // below only look at what the new sample holds.
        m_mouseThread->ResetAndSample();
        freshX = m_mouseThread->GetMovementX();
        freshY = m_mouseThread->GetMovementY();
        freshZ = m_mouseThread->GetMovementZ();
    }
    // The fresh sample's movement stays with the thread and is taken next frame; the frame still counts as
    // changed so that nobody waits for another notification to see it.
    m_deltas[kSlotMouse] = sInputVector{x, y, z};
    // Can only add to the event's answer: a signal without fresh movement still counts as a
    // change.
    if (freshX != 0.0f || freshY != 0.0f || freshZ != 0.0f)
        state.changed = true;
}

void cInputManager::UpdateJoysticks() {
    for (int slot = kSlotJoystick1; slot < kInputSlots; ++slot) {
        platform::InputDevice joystick = m_devices[slot];
        if (!joystick)
            break;
        platform::sJoystickReading reading;
        // The read is tried only after a successful poll; failure of either leads to a new
        // acquire, and the next attempt comes with the next frame.
        if (!platform::PollJoystick(joystick) || !platform::ReadJoystick(joystick, reading)) {
            platform::AcquireDevice(joystick);
            // A lost joystick stands still instead of repeating its last movement.
            m_deltas[slot] = sInputVector();
            continue;
        }
        // The delta is the stick's deflection, not a difference between frames. A stick held at 10
        // gives 10 each time, and UpdateCursor moves the position by 30 over three frames.
        m_deltas[slot].x = static_cast<float>(reading.x);
        m_deltas[slot].y = static_cast<float>(reading.y);
        sInputState& state = m_states[slot];
        state.Swap();
        uint8_t any = 0;
        for (int i = 0; i < platform::kJoystickButtons; ++i) {
            state.current[i] = reading.buttons[i] & platform::kHeld;
            // Only the first 16 buttons feed the any-button byte: button 20 shows in byte 20 but
            // leaves byte 255 at 0.
            if (i < 16)
                any |= state.current[i];
        }
        state.current[255] = any ? 1 : 0;
    }
}

// Runs after the polls because it adds their deltas. The keyboard and combo deltas stay zero, so
// those positions never move, and z is not summed for any slot.
void cInputManager::UpdateCursor() {
    for (int slot = 0; slot < kInputSlots; ++slot) {
        if (m_devices[slot]) {
            m_positions[slot].x += m_deltas[slot].x;
            m_positions[slot].y += m_deltas[slot].y;
        }
    }
    // The real cursor replaces the summed mouse position; the sum stands when there is no
    // application or the cursor cannot be read.
    cWin32Application* application = cWin32Application::Peek();
    int32_t x = 0, y = 0;
    if (application && platform::GetCursorClientPosition(application->GetWindow(), x, y)) {
        m_positions[kSlotMouse].x = static_cast<float>(x);
        m_positions[kSlotMouse].y = static_cast<float>(y);
    }
}

bool cInputManager::TranslateKey(std::u16string& out) {
    out.clear();
    return KeyToChar(m_states[kSlotKeyboard], out);
}

// The result speaks of out as a whole, so text the caller left in it counts too; TranslateKey
// clears it first for that reason.
bool cInputManager::KeyToChar(const sInputState& state, std::u16string& out) {
    for (int k = 0; k < sInputState::kSize; ++k) {
        if (!state.current[k])
            continue;
        char16_t buffer[10];
        int n = platform::KeyToChars(static_cast<uint8_t>(k), state.current, buffer, 10);
        if (n > 0)
            out.append(buffer, static_cast<size_t>(n));
    }
    return !out.empty();
}

// Text carried by the press itself wins; otherwise it is worked out from the key. True means that
// something was appended.
bool cInputManager::PressToChars(const platform::sKeyPress& press, std::u16string& out) {
    if (press.hasText) {
        out.append(press.text, press.textLength);
        return press.textLength > 0;
    }
    // Built from the press instead of the current buffer, so a Shift let go before the frame still
    // gives the capital letter.
    uint8_t state[platform::kKeyboardStateSize];
    platform::KeyPressState(press, state);
    char16_t buffer[10];
    const int n = platform::KeyToChars(press.key, state, buffer, 10);
    if (n <= 0)
        return false;
    out.append(buffer, static_cast<size_t>(n));
    return true;
}

// The thread exists only once Init has opened the mouse, hence the test.
void cInputManager::OnApplicationActivate(bool active) {
    if (m_mouseThread)
        m_mouseThread->SetPaused(!active);
}

// The value stays until the next double click; 0 means there has been none. Button 1 gives 0x202,
// and every button other than 0 and 1 gives 0x201.
void cInputManager::OnDoubleClick(int button) {
    m_lastDoubleClick = button == 0 ? 0x200 : button == 1 ? 0x202 : 0x201;
}

// Without an application the answer is false as well.
bool cInputManager::IsCursorInClient() {
    cWin32Application* application = cWin32Application::Peek();
    if (!application || !application->IsActive())
        return false;
    return platform::IsCursorInClient(application->GetWindow());
}
