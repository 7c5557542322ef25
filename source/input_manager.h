#pragma once
// Keyboard, mouse and joystick state of this frame and the frame before, in seven slots that widgets,
// windows and the game read directly. A press shows as current non-zero with previous zero.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "source/singleton.h"
#include "source/thread.h"

class cMouseThread;

enum eInputSlot {
    kSlotKeyboard = 0,  // byte k: key code k, 0x80 while held
    kSlotKeyCombos = 1, // the eKeyCombo bytes, 0 or 1
    kSlotMouse = 2,     // bytes 0 to 3: buttons (left, right, middle, extra), 0 or 1; position: the cursor
    kSlotJoystick1 = 3, // bytes 0 to 31: buttons, 0x80 while held; 255: any of buttons 0 to 15
    kSlotJoystick2 = 4,
    kSlotJoystick3 = 5,
    kSlotJoystick4 = 6,
    kInputSlots = 7
};

enum eKeyCombo { kComboEnter = 0, kComboAlt = 1, kComboCtrl = 2, kComboShift = 3, kComboAnyKey = 255 };

// Current and previous state of a slot; each frame swaps the two and refills the current one.
struct sInputState {
    sInputState();
    ~sInputState();
    sInputState(const sInputState&) = delete;
    sInputState& operator=(const sInputState&) = delete;

    // Whether the first compare-length bytes differ between the two buffers.
    bool HasChanged() const;
    void Swap();

    static constexpr int32_t kSize = 256;
    uint8_t* current;
    uint8_t* previous;
    bool changed = false;
    int32_t compareLength = 255;
};

struct sInputVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class cInputManager : public Singletone<cInputManager> {
public:
    cInputManager();
    ~cInputManager() override;

    // Opens the devices and starts the mouse thread; false when the keyboard or the mouse is unavailable.
    bool Init(bool withJoysticks);
    // The frame's step; dt is not used.
    bool Update(float dt);

    // Empties out, then appends the characters of every key held now.
    bool TranslateKey(std::u16string& out);
    // The keys that went down since the previous frame, in the order they went down: a key pressed and let
    // go between two frames is here though the state never shows it held, and several keys typed in one
    // slow frame keep their order.
    const std::vector<platform::sKeyPress>& GetKeyPresses() const { return m_presses; }
    // Whether the key went down since the previous frame (however briefly it was held).
    bool WasPressed(uint8_t key) const {
        for (const platform::sKeyPress& press : m_presses)
            if (press.key == key)
                return true;
        return false;
    }
    // Appends the characters a press typed (with the modifiers held at that moment).
    static bool PressToChars(const platform::sKeyPress& press, std::u16string& out);
    // Counts the frames: a reader of the presses that may be asked twice in one frame takes them once.
    uint64_t GetFrame() const { return m_frame; }
    // Appends the characters of every key held in the state's current buffer, in key-code order.
    bool KeyToChar(const sInputState& state, std::u16string& out);

    void OnApplicationActivate(bool active);
    void OnDoubleClick(int button);
    // False while the application is inactive; else whether the cursor is over the client area.
    static bool IsCursorInClient();

    const sInputState& GetState(int slot) const { return m_states[slot]; }
    const sInputVector& GetDelta(int slot) const { return m_deltas[slot]; }
    const sInputVector& GetPosition(int slot) const { return m_positions[slot]; }
    platform::InputDevice GetDevice(int slot) const { return m_devices[slot]; }
    cMouseThread* GetMouseThread() const { return m_mouseThread; }
    int32_t GetLastDoubleClick() const { return m_lastDoubleClick; }

    bool IsKeyDown(uint8_t key) const { return m_states[kSlotKeyboard].current[key] != 0; }
    bool IsKeyPressed(uint8_t key) const {
        return m_states[kSlotKeyboard].current[key] != 0 && m_states[kSlotKeyboard].previous[key] == 0;
    }

private:
    void PollKeyboard();
    void UpdateKeyCombos();
    void PollMouse();
    void UpdateJoysticks();
    void UpdateCursor();

    cMouseThread* m_mouseThread = nullptr;
    cEvent m_sampleEvent;
    platform::InputDevice m_devices[kInputSlots] = {};
    sInputState m_states[kInputSlots];
    sInputVector m_deltas[kInputSlots];
    sInputVector m_positions[kInputSlots];
    int32_t m_lastDoubleClick = 0;
    std::vector<platform::sKeyPress> m_presses;
    uint64_t m_frame = 0;
};
