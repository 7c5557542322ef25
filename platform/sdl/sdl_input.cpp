/*
 * Turns SDL's keyboard, mouse, text and window events into the input layer's own notes, and reads
 * joysticks directly when asked. Opening the first keyboard or mouse device registers OnEvent as
 * an observer and reports the state at that moment; from then on events keep it current. OnEvent
 * translates scancodes through the key maps and records typed text in the backend's cTypedText,
 * which TypedCharacters reads later. Joysticks do not pass through OnEvent: their subsystem starts
 * on first need, and each read polls the SDL handle kept in the device.
 */
#include <algorithm>
#include <iterator>
#include <mutex>

#include "platform/input_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

namespace {

// One row serves both directions of translation, so a key code or a scancode should stand in the
// table only once: in a duplicate the later row would win.
struct sKeyPair {
    uint8_t key;
    SDL_Scancode scancode;
};

// Our key codes (set-1 scan codes, extended + 0x80) for SDL's USB-based scancodes.
const sKeyPair kKeyTable[] = {
    {kKeyEscape, SDL_SCANCODE_ESCAPE},
    {kKey1, SDL_SCANCODE_1},
    {kKey2, SDL_SCANCODE_2},
    {kKey3, SDL_SCANCODE_3},
    {kKey4, SDL_SCANCODE_4},
    {kKey5, SDL_SCANCODE_5},
    {kKey6, SDL_SCANCODE_6},
    {kKey7, SDL_SCANCODE_7},
    {kKey8, SDL_SCANCODE_8},
    {kKey9, SDL_SCANCODE_9},
    {kKey0, SDL_SCANCODE_0},
    {kKeyMinus, SDL_SCANCODE_MINUS},
    {kKeyEquals, SDL_SCANCODE_EQUALS},
    {kKeyBackspace, SDL_SCANCODE_BACKSPACE},
    {kKeyTab, SDL_SCANCODE_TAB},
    {kKeyQ, SDL_SCANCODE_Q},
    {kKeyW, SDL_SCANCODE_W},
    {kKeyE, SDL_SCANCODE_E},
    {kKeyR, SDL_SCANCODE_R},
    {kKeyT, SDL_SCANCODE_T},
    {kKeyY, SDL_SCANCODE_Y},
    {kKeyU, SDL_SCANCODE_U},
    {kKeyI, SDL_SCANCODE_I},
    {kKeyO, SDL_SCANCODE_O},
    {kKeyP, SDL_SCANCODE_P},
    {kKeyLeftBracket, SDL_SCANCODE_LEFTBRACKET},
    {kKeyRightBracket, SDL_SCANCODE_RIGHTBRACKET},
    {kKeyReturn, SDL_SCANCODE_RETURN},
    {kKeyLeftControl, SDL_SCANCODE_LCTRL},
    {kKeyA, SDL_SCANCODE_A},
    {kKeyS, SDL_SCANCODE_S},
    {kKeyD, SDL_SCANCODE_D},
    {kKeyF, SDL_SCANCODE_F},
    {kKeyG, SDL_SCANCODE_G},
    {kKeyH, SDL_SCANCODE_H},
    {kKeyJ, SDL_SCANCODE_J},
    {kKeyK, SDL_SCANCODE_K},
    {kKeyL, SDL_SCANCODE_L},
    {kKeySemicolon, SDL_SCANCODE_SEMICOLON},
    {kKeyApostrophe, SDL_SCANCODE_APOSTROPHE},
    {kKeyGrave, SDL_SCANCODE_GRAVE},
    {kKeyLeftShift, SDL_SCANCODE_LSHIFT},
    {kKeyBackslash, SDL_SCANCODE_BACKSLASH},
    {kKeyZ, SDL_SCANCODE_Z},
    {kKeyX, SDL_SCANCODE_X},
    {kKeyC, SDL_SCANCODE_C},
    {kKeyV, SDL_SCANCODE_V},
    {kKeyB, SDL_SCANCODE_B},
    {kKeyN, SDL_SCANCODE_N},
    {kKeyM, SDL_SCANCODE_M},
    {kKeyComma, SDL_SCANCODE_COMMA},
    {kKeyPeriod, SDL_SCANCODE_PERIOD},
    {kKeySlash, SDL_SCANCODE_SLASH},
    {kKeyRightShift, SDL_SCANCODE_RSHIFT},
    {kKeyNumpadMultiply, SDL_SCANCODE_KP_MULTIPLY},
    {kKeyLeftAlt, SDL_SCANCODE_LALT},
    {kKeySpace, SDL_SCANCODE_SPACE},
    {kKeyCapsLock, SDL_SCANCODE_CAPSLOCK},
    {kKeyF1, SDL_SCANCODE_F1},
    {kKeyF2, SDL_SCANCODE_F2},
    {kKeyF3, SDL_SCANCODE_F3},
    {kKeyF4, SDL_SCANCODE_F4},
    {kKeyF5, SDL_SCANCODE_F5},
    {kKeyF6, SDL_SCANCODE_F6},
    {kKeyF7, SDL_SCANCODE_F7},
    {kKeyF8, SDL_SCANCODE_F8},
    {kKeyF9, SDL_SCANCODE_F9},
    {kKeyF10, SDL_SCANCODE_F10},
    {kKeyNumLock, SDL_SCANCODE_NUMLOCKCLEAR},
    {kKeyScrollLock, SDL_SCANCODE_SCROLLLOCK},
    {kKeyNumpad7, SDL_SCANCODE_KP_7},
    {kKeyNumpad8, SDL_SCANCODE_KP_8},
    {kKeyNumpad9, SDL_SCANCODE_KP_9},
    {kKeyNumpadMinus, SDL_SCANCODE_KP_MINUS},
    {kKeyNumpad4, SDL_SCANCODE_KP_4},
    {kKeyNumpad5, SDL_SCANCODE_KP_5},
    {kKeyNumpad6, SDL_SCANCODE_KP_6},
    {kKeyNumpadPlus, SDL_SCANCODE_KP_PLUS},
    {kKeyNumpad1, SDL_SCANCODE_KP_1},
    {kKeyNumpad2, SDL_SCANCODE_KP_2},
    {kKeyNumpad3, SDL_SCANCODE_KP_3},
    {kKeyNumpad0, SDL_SCANCODE_KP_0},
    {kKeyNumpadPeriod, SDL_SCANCODE_KP_PERIOD},
    {kKeyOem102, SDL_SCANCODE_NONUSBACKSLASH},
    {kKeyF11, SDL_SCANCODE_F11},
    {kKeyF12, SDL_SCANCODE_F12},
    {0x70, SDL_SCANCODE_INTERNATIONAL2},
    {0x73, SDL_SCANCODE_INTERNATIONAL1},
    {0x79, SDL_SCANCODE_INTERNATIONAL4},
    {0x7B, SDL_SCANCODE_INTERNATIONAL5},
    {0x7D, SDL_SCANCODE_INTERNATIONAL3},
    {0x90, SDL_SCANCODE_AUDIOPREV},
    {0x99, SDL_SCANCODE_AUDIONEXT},
    {kKeyNumpadEnter, SDL_SCANCODE_KP_ENTER},
    {kKeyRightControl, SDL_SCANCODE_RCTRL},
    {0xA0, SDL_SCANCODE_AUDIOMUTE},
    {0xA2, SDL_SCANCODE_AUDIOPLAY},
    {0xA4, SDL_SCANCODE_AUDIOSTOP},
    {0xAE, SDL_SCANCODE_VOLUMEDOWN},
    {0xB0, SDL_SCANCODE_VOLUMEUP},
    {kKeyNumpadDivide, SDL_SCANCODE_KP_DIVIDE},
    {kKeyPrintScreen, SDL_SCANCODE_PRINTSCREEN},
    {kKeyRightAlt, SDL_SCANCODE_RALT},
    {kKeyPause, SDL_SCANCODE_PAUSE},
    {kKeyHome, SDL_SCANCODE_HOME},
    {kKeyUp, SDL_SCANCODE_UP},
    {kKeyPageUp, SDL_SCANCODE_PAGEUP},
    {kKeyLeft, SDL_SCANCODE_LEFT},
    {kKeyRight, SDL_SCANCODE_RIGHT},
    {kKeyEnd, SDL_SCANCODE_END},
    {kKeyDown, SDL_SCANCODE_DOWN},
    {kKeyPageDown, SDL_SCANCODE_PAGEDOWN},
    {kKeyInsert, SDL_SCANCODE_INSERT},
    {kKeyDelete, SDL_SCANCODE_DELETE},
    {kKeyLeftWindows, SDL_SCANCODE_LGUI},
    {kKeyRightWindows, SDL_SCANCODE_RGUI},
    {kKeyApps, SDL_SCANCODE_APPLICATION},
    {0xDE, SDL_SCANCODE_POWER},
};

// The table unfolded into two arrays for direct lookup, for example 0xA0 to SDL_SCANCODE_AUDIOMUTE
// and back. Entries without a row stay 0, which means no key in one direction and
// SDL_SCANCODE_UNKNOWN in the other.
struct sKeyMaps {
    uint8_t fromScancode[SDL_NUM_SCANCODES] = {};
    SDL_Scancode toScancode[kKeyboardStateSize] = {};
    sKeyMaps() {
        for (const sKeyPair& pair : kKeyTable) {
            fromScancode[pair.scancode] = pair.key;
            toScancode[pair.key] = pair.scancode;
        }
    }
};

const sKeyMaps& KeyMaps() {
    // Built on the first call; the language makes that first construction happen once even if
    // threads race for it.
    static const sKeyMaps maps;
    return maps;
}

// The text each held key typed when it went down, as the layout made it (Shift, AltGr, Caps Lock and dead
// keys included): the window system sends the text right after the key's press, so it belongs to the key
// pressed last. Main thread, but read under a lock all the same.
class cTypedText {
public:
    // Room for each key's text in UTF-16 units; a character outside the basic plane takes two of
    // them.
    static constexpr int kMaxUnits = 8;

    // Makes this key the owner of the text that follows. It has to run before Typed sees that
    // text, or the characters would go to the key pressed before.
    void Pressed(uint8_t key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = key;
        m_length[key] = 0; // a repeat brings its text again
    }
    void Released(uint8_t key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_length[key] = 0;
        // Only the latest key gives up its claim: with A down, B down, A up, text that still
        // arrives belongs to B.
        if (m_last == key)
            m_last = 0;
    }
    // Adds to what the key already has, since one press may bring its text in several events;
    // Pressed is what starts it afresh.
    void Typed(const char* utf8) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_last)
            return; // text without a key of ours (an input method): not a key's character
        int length = m_length[m_last];
        for (const unsigned char* at = reinterpret_cast<const unsigned char*>(utf8); *at;) {
            char32_t c = Decode(at);
            // Splits into a surrogate pair, and only when both halves fit. U+1F600 less 0x10000 is
            // 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00. With
            // seven units used the character is dropped whole rather than halved.
            if (c >= 0x10000 && length + 2 <= kMaxUnits) {
                c -= 0x10000;
                m_text[m_last][length++] = static_cast<char16_t>(0xD800 + (c >> 10));
                m_text[m_last][length++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            } else if (c < 0x10000 && length < kMaxUnits) {
                m_text[m_last][length++] = static_cast<char16_t>(c);
            }
        }
        m_length[m_last] = static_cast<uint8_t>(length);
        // The press waiting to be read keeps its text: the key may be up again before anyone reads it.
        input::NoteKeyText(m_last, m_text[m_last], length);
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The characters may stay in m_text, because a length of 0 already hides them. With m_last
        // at 0, text is ignored until the next press.
        std::fill(std::begin(m_length), std::end(m_length), 0);
        m_last = 0;
    }
    // Copies the key's text without a terminator and returns its length in units; 0 means that
    // there is none or that it does not fit.
    int Get(uint8_t key, char16_t* out, int capacity) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int length = m_length[key];
        if (length > capacity)
            return 0; // cut text would be wrong text
        std::copy(m_text[key], m_text[key] + length, out);
        return length;
    }

private:
    // One UTF-8 sequence; a malformed one gives U+FFFD and moves on by one byte.
    static char32_t Decode(const unsigned char*& at) {
        unsigned char lead = *at++;
        // Stays -1 for a byte that cannot begin a sequence: a stray continuation byte (0x80 to
        // 0xBF) or 0xF8 and above.
        int extra = -1;
        if (lead < 0x80)
            extra = 0;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3;
        if (extra < 0)
            return 0xFFFD;
        // The mask keeps the lead byte's payload: five bits with one byte to follow, four with
        // two, three with three. E2 82 AC gives 2, then 0x82, then 0x20AC, the euro sign.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut off at the end of the
            // string is never read past it. The pointer has moved over the lead byte alone, and
            // decoding resumes at the byte after it.
            if ((at[i] & 0xC0) != 0x80)
                return 0xFFFD;
            c = c << 6 | (at[i] & 0x3F);
        }
        at += extra;
        return c > 0x10FFFF ? 0xFFFD : c;
    }

    std::mutex m_mutex;
    char16_t m_text[kKeyboardStateSize][kMaxUnits] = {};
    uint8_t m_length[kKeyboardStateSize] = {};
    // 0 stands for no key. OnEvent passes on only nonzero codes, so it cannot be mistaken for a
    // real one.
    uint8_t m_last = 0;
};

// Our button numbers: 0 left, 1 right, 2 middle, 3 first extra.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        // Further buttons have no number of ours; OnEvent passes the -1 on as it is.
        return -1;
    }
}

// Called by the SDL layer for each observed event; user is the cTypedText that was registered
// together with this function.
void OnEvent(const SDL_Event& event, void* user) {
    cTypedText& typed = *static_cast<cTypedText*>(user);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (SDL_Scancode code = event.key.keysym.scancode; code >= 0 && code < SDL_NUM_SCANCODES) {
            // A scancode without a row gives 0 and is passed over, though the Caps Lock state
            // below is still taken from its event.
            if (uint8_t key = KeyMaps().fromScancode[code]) {
                // The press is noted before its text can arrive, so that NoteKeyText finds a press
                // to attach the characters to.
                input::NoteKey(key, event.type == SDL_KEYDOWN);
                if (event.type == SDL_KEYDOWN)
                    typed.Pressed(key);
                else
                    typed.Released(key);
            }
        }
        // Read from the modifiers of each key event, not toggled on the key itself, so a change
        // made elsewhere is picked up with the next key.
        input::NoteCapsLock((event.key.keysym.mod & KMOD_CAPS) != 0);
        break;
    case SDL_TEXTINPUT:
        typed.Typed(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; those are left out here and for the buttons
        // and the wheel below.
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        // Both are needed: the cursor is a position in the window, the motion a relative step that
        // can go on when the position cannot.
        input::NoteCursor(event.motion.x, event.motion.y);
        input::NoteMouseMotion(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID)
            break;
        input::NoteCursor(event.button.x, event.button.y);
        input::NoteMouseButton(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        // With a flipped ("natural") wheel SDL gives the opposite sign; negating it makes the same
        // turn count the same under either setting. A purely sideways turn has y at 0 and is not
        // reported.
        int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches)
            input::NoteWheel(notches * kWheelStep);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            input::NoteFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            input::NoteFocus(false);
            // Text that arrives later must not be credited to a key pressed before the focus went.
            typed.Clear();
            break;
        case SDL_WINDOWEVENT_ENTER:
            input::NotePointerInWindow(true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input::NotePointerInWindow(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            input::NoteClientSize(event.window.data1, event.window.data2);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// The keyboard and mouse devices share one observer and one store of typed text, whatever their
// number; a joystick device has its own SDL handle in device.native.
class cSdlInputBackend : public cInputBackend {
public:
    ~cSdlInputBackend() override {
        // The observer list holds a pointer to m_typed, so the entry must go before the member is
        // destroyed.
        if (m_observing)
            sdl::RemoveEventObserver(&OnEvent, &m_typed);
    }

    // A joystick is opened by its SDL index and needs no window. The other kinds need a native
    // window, and after the first of them opening has nothing more to set up.
    bool OpenDevice(sInputDevice& device) override {
        if (device.kind == eDeviceKind::Joystick) {
            if (!EnsureJoysticks())
                return false;
            SDL_Joystick* joystick = SDL_JoystickOpen(device.index);
            device.native = joystick;
            return joystick != nullptr;
        }
        SDL_Window* native = sdl::GetNativeWindow(device.window);
        if (!native)
            return false;
        if (!m_observing) {
            // What happened before the first device was opened is read from SDL once.
            m_observing = true;
            sdl::AddEventObserver(&OnEvent, &m_typed);
            // Typed characters come as text events, which the window system sends only while text input
            // is on.
            SDL_StartTextInput();
            // Events report changes only, so the starting state is asked for here. Without this a
            // window that already has the focus would not be reported as focused until it lost and
            // regained it.
            input::NoteFocus((SDL_GetWindowFlags(native) & SDL_WINDOW_INPUT_FOCUS) != 0);
            int width = 0, height = 0;
            SDL_GetWindowSize(native, &width, &height);
            input::NoteClientSize(width, height);
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            input::NoteCursor(x, y);
            input::NotePointerInWindow(SDL_GetMouseFocus() == native);
            input::NoteCapsLock((SDL_GetModState() & KMOD_CAPS) != 0);
        }
        return true;
    }

    // Clearing the handle makes a second close harmless. Closing a keyboard or mouse does nothing
    // here: the observer stays until the backend is destroyed.
    void CloseDevice(sInputDevice& device) override {
        if (device.kind == eDeviceKind::Joystick && device.native) {
            SDL_JoystickClose(static_cast<SDL_Joystick*>(device.native));
            device.native = nullptr;
        }
    }

    int CountJoysticks() override {
        if (!EnsureJoysticks())
            return 0;
        int count = SDL_NumJoysticks();
        // SDL answers with a negative number on failure, which counts as no joysticks.
        return count > 0 ? count : 0;
    }

    bool IsJoystickAttached(sInputDevice& device) override {
        auto* joystick = static_cast<SDL_Joystick*>(device.native);
        return joystick && SDL_JoystickGetAttached(joystick);
    }

    // Returns false for a closed or unplugged joystick and leaves the outputs untouched, so the
    // caller must not use them then.
    bool ReadJoystickRaw(sInputDevice& device, int32_t& x, int32_t& y,
                         uint8_t buttons[kJoystickButtons]) override {
        auto* joystick = static_cast<SDL_Joystick*>(device.native);
        if (!joystick || !SDL_JoystickGetAttached(joystick))
            return false;
        // Axis values are passed on in SDL's range, -32768 to 32767; an axis the stick lacks reads
        // as centred.
        x = SDL_JoystickNumAxes(joystick) > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
        y = SDL_JoystickNumAxes(joystick) > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
        int count = SDL_JoystickNumButtons(joystick);
        // The whole array is filled: on a stick with four buttons, entries from 4 on become 0.
        // Buttons beyond kJoystickButtons are not read.
        for (int i = 0; i < kJoystickButtons; ++i)
            buttons[i] = i < count && SDL_JoystickGetButton(joystick, i) ? kHeld : 0;
        return true;
    }

    int GetJoystickButtonCount(sInputDevice& device) override {
        auto* joystick = static_cast<SDL_Joystick*>(device.native);
        int count = joystick ? SDL_JoystickNumButtons(joystick) : 0;
        return count > 0 ? count : 0;
    }

    // The character the current layout gives the key without modifiers, or 0 if it has none.
    char32_t LayoutCharacter(uint8_t key) override {
        SDL_Scancode scancode = KeyMaps().toScancode[key];
        if (scancode == SDL_SCANCODE_UNKNOWN)
            return 0;
        SDL_Keycode code = SDL_GetKeyFromScancode(scancode);
        // SDL uses the character itself as the key code where there is one, and marks the other
        // keys, such as F1 or the arrows, with the scancode bit.
        if (code <= 0 || (code & SDLK_SCANCODE_MASK))
            return 0;
        return static_cast<char32_t>(code);
    }

    // The keyboard state is not needed: the text was made with the modifiers that held at the
    // press, and is available only until the key is released.
    int TypedCharacters(uint8_t key, const uint8_t[kKeyboardStateSize], char16_t* out, int capacity) override {
        return m_typed.Get(key, out, capacity);
    }

private:
    // Tries the subsystem once and remembers the result, so after a failure later calls return
    // false without trying again.
    bool EnsureJoysticks() {
        if (!m_joysticksTried) {
            m_joysticksTried = true;
            m_joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        }
        return m_joysticks;
    }

    // OnEvent writes here through the registered pointer, so the backend must stay at one address
    // while it observes.
    cTypedText m_typed;
    bool m_observing = false;
    bool m_joysticksTried = false;
    bool m_joysticks = false;
};

} // namespace

cInputBackend* CreateSdlInputBackend() {
    return new cSdlInputBackend;
}

} // namespace platform
