/*
 * Drives the keyboard, mouse and joystick calls against the headless backend, so no real hardware
 * or display is involved. A test scripts the hardware side through `headless::` (keys, movement,
 * focus, failures), then checks what the public open, acquire and read calls report. The scripted
 * state and the device count are shared by the whole process, so the fixture resets them before
 * and after each test. A device must be opened and then acquired before its state can be read;
 * signals and cursor positions are checked without acquiring.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/input_backend.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Answers 0 to every message, since the window is only there to own the devices and the client
// area.
int64_t NoProcedure(WindowHandle, eMsg, int64_t, int64_t) {
    return 0;
}

// Gives each test a fresh headless state, one window and a list of devices to release. Tests set
// the scripted state themselves and rely on nothing left by another test.
class InputDeviceTest : public ::testing::Test {
protected:
    // The backend is chosen first because the window and everything scripted afterwards belong to
    // it. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        SetBackendForTests(eBackend::Headless);
        headless::Reset();
        ASSERT_TRUE(RegisterWindowClass("input", &NoProcedure));
        window = CreateAppWindow("input", "input", nullptr);
        ASSERT_NE(window, nullptr);
        // A known start inside the client area: the movement test adds to it, and presses made
        // outside the area would not be reported.
        headless::SetCursorPosition(100, 100);
    }
    void TearDown() override {
        // Releases come before the count, so a device still open at that point is a reference the
        // test failed to give back. The count is read before Reset, while it still describes this
        // test.
        for (InputDevice device : opened)
            ReleaseDevice(device);
        EXPECT_EQ(headless::GetInputRecord().devicesOpen, 0);
        headless::Reset();
    }
    // Hands the device to TearDown for one release and passes it through, so it can wrap an open
    // call. A null from a failed open is returned but not recorded, which lets tests of refused
    // opens use it too.
    InputDevice Keep(InputDevice device) {
        if (device)
            opened.push_back(device);
        return device;
    }

    WindowHandle window = nullptr;
    std::vector<InputDevice> opened;
};

TEST_F(InputDeviceTest, KeyboardReadsOnlyWhileAcquiredAndFocused) {
    InputDevice keyboard = Keep(OpenKeyboard(window));
    ASSERT_NE(keyboard, nullptr);
    uint8_t state[kKeyboardStateSize] = {};
    // Pressed before the device is acquired, yet the first successful read reports it: a read
    // gives the current state, not only changes since acquiring.
    headless::SetKey(kKeyF1, true);
    EXPECT_FALSE(ReadKeyboard(keyboard, state)) << "not acquired yet";
    ASSERT_TRUE(AcquireDevice(keyboard));
    ASSERT_TRUE(ReadKeyboard(keyboard, state));
    EXPECT_EQ(state[kKeyF1], kHeld);
    EXPECT_EQ(state[kKeyF2], 0);

    // Losing focus loses the device and every key: nothing is released while we cannot see it.
    headless::SetFocused(false);
    EXPECT_FALSE(ReadKeyboard(keyboard, state));
    EXPECT_FALSE(AcquireDevice(keyboard));
    headless::SetFocused(true);
    // Regaining focus does not restore the acquisition; the caller has to acquire again.
    EXPECT_FALSE(ReadKeyboard(keyboard, state)) << "focus back, but the device must be acquired again";
    ASSERT_TRUE(AcquireDevice(keyboard));
    ASSERT_TRUE(ReadKeyboard(keyboard, state));
    // The script never released F1, so the 0 comes from the focus loss clearing the keys.
    EXPECT_EQ(state[kKeyF1], 0);
}

TEST_F(InputDeviceTest, ScriptedFailuresLoseTheDeviceAndRefusalsBlockIt) {
    InputDevice keyboard = Keep(OpenKeyboard(window));
    ASSERT_TRUE(AcquireDevice(keyboard));
    uint8_t state[kKeyboardStateSize] = {};
    // Only one read is scripted to fail. The second one below fails because the first took the
    // acquisition away.
    headless::FailNextReads(eDeviceKind::Keyboard, 1);
    EXPECT_FALSE(ReadKeyboard(keyboard, state));
    EXPECT_FALSE(ReadKeyboard(keyboard, state)) << "a failed read loses the acquisition";
    // Each attempt uses up one refusal, so with two scripted the third acquire succeeds, and
    // reading works again.
    headless::RefuseNextAcquires(eDeviceKind::Keyboard, 2);
    EXPECT_FALSE(AcquireDevice(keyboard));
    EXPECT_FALSE(AcquireDevice(keyboard));
    EXPECT_TRUE(AcquireDevice(keyboard));
    EXPECT_TRUE(ReadKeyboard(keyboard, state));

    headless::FailNextOpens(eDeviceKind::Mouse, 1);
    EXPECT_EQ(Keep(OpenMouse(window, eCooperation::Foreground)), nullptr);
    EXPECT_NE(Keep(OpenMouse(window, eCooperation::Foreground)), nullptr);
}

TEST_F(InputDeviceTest, SharedDeviceClosesWithItsLastReference) {
    // Not passed to Keep, because the test gives back both references itself and TearDown would
    // release once too often.
    InputDevice keyboard = OpenKeyboard(window);
    AddDeviceReference(keyboard);
    // The count is of devices, not references: two references still make one open device.
    EXPECT_EQ(headless::GetInputRecord().devicesOpen, 1);
    ReleaseDevice(keyboard);
    ASSERT_TRUE(AcquireDevice(keyboard)) << "still usable through the other reference";
    ReleaseDevice(keyboard);
    EXPECT_EQ(headless::GetInputRecord().devicesOpen, 0);
}

TEST_F(InputDeviceTest, MouseMovementAccumulatesBetweenReads) {
    InputDevice mouse = Keep(OpenMouse(window, eCooperation::Foreground));
    ASSERT_TRUE(AcquireDevice(mouse));
    headless::MoveMouse(3, -2);
    headless::MoveMouse(4, 1);
    headless::TurnWheel(kWheelStep);
    sMouseReading reading;
    // The read returns the sums, 3 + 4 = 7 and -2 + 1 = -1, and starts them again from zero. A
    // plain read does this as well, so the sampling read after it finds no movement.
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Plain));
    EXPECT_EQ(reading.x, 7);
    EXPECT_EQ(reading.y, -1);
    EXPECT_EQ(reading.z, kWheelStep);
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_EQ(reading.x, 0);
    EXPECT_EQ(reading.y, 0);
    EXPECT_EQ(reading.z, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(GetCursorClientPosition(window, x, y));
    // The pointer moves along with the device: from (100, 100) by (7, -1) to (107, 99). Reading
    // the device does not disturb it.
    EXPECT_EQ(x, 107);
    EXPECT_EQ(y, 99);
}

TEST_F(InputDeviceTest, CursorPositionsFollowThePresentedPicture) {
    // A 1024 x 768 back buffer shown in a 1920 x 1080 window keeps its shape: 1440 wide from x 240.
    headless::SetClientSize(1920, 1080);
    // The arguments are the client size, the picture's place and size in it, then the back
    // buffer's size. No device presents here, so the test states the picture itself.
    input::NotePicture(1920, 1080, 240, 0, 1440, 1080, 1024, 768);
    struct sCase {
        int32_t x, y, expectedX, expectedY;
    };
    // A position is taken relative to the picture and scaled by 1024 / 1440. For x 1800 that is
    // 1560 * 1024 / 1440 = 1109.3, so 1109. For x 100 it is -140 * 1024 / 1440 = -99.6, which must
    // give -100; cutting toward zero would give -99. Positions over the bars are not clamped to
    // the buffer.
    const sCase cases[] = {
        {240, 0, 0, 0},          // the picture's top-left pixel
        {1679, 1079, 1023, 767}, // its bottom-right one
        {960, 540, 512, 384},    // the centre
        {100, 540, -100, 384},   // over the left bar: outside the buffer
        {1800, 10, 1109, 7},     // over the right bar
    };
    for (const sCase& c : cases) {
        headless::SetCursorPosition(c.x, c.y);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(GetCursorClientPosition(window, x, y));
        EXPECT_EQ(x, c.expectedX) << c.x << ", " << c.y;
        EXPECT_EQ(y, c.expectedY) << c.x << ", " << c.y;
    }
}

TEST_F(InputDeviceTest, QuickClickIsKeptForTheNextSamplingRead) {
    InputDevice mouse = Keep(OpenMouse(window, eCooperation::Foreground));
    ASSERT_TRUE(AcquireDevice(mouse));
    // Pressed and released between two reads, so the current state alone would never show it.
    headless::SetMouseButton(0, true);
    headless::SetMouseButton(0, false);
    sMouseReading reading;
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Plain));
    EXPECT_EQ(reading.buttons[0], 0) << "a plain read sees only what is held";
    // The plain read before this one must not use up the stored click, or it would be lost here.
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_EQ(reading.buttons[0], kHeld);
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_EQ(reading.buttons[0], 0) << "the click is reported once";

    headless::SetMouseButton(1, true);
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    // Read twice on purpose: the first read takes the stored press, so the second can only report
    // the button from its being held.
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_EQ(reading.buttons[1], kHeld) << "a held button stays held";
    headless::SetMouseButton(1, false);

    // Outside the client area a press is not ours.
    headless::SetCursorPosition(-5, 40);
    EXPECT_FALSE(IsCursorInClient(window));
    headless::SetMouseButton(2, true);
    headless::SetMouseButton(2, false);
    // Moved back inside before reading, so the result depends on where the press happened and not
    // on where the pointer is at the read.
    headless::SetCursorPosition(5, 40);
    EXPECT_TRUE(IsCursorInClient(window));
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_EQ(reading.buttons[2], 0);
}

TEST_F(InputDeviceTest, MouseEventsSignalTheNotification) {
    InputDevice mouse = Keep(OpenMouse(window, eCooperation::Foreground));
    Event event;
    // The device is not acquired in this test: signals do not depend on it.
    SetMouseNotification(mouse, &event);
    headless::TurnWheel(-kWheelStep);
    EXPECT_TRUE(event.Wait(0));
    headless::SetMouseButton(0, true);
    // A successful wait uses up the signal, so this one needs the button press, and the key check
    // below is not satisfied by an older event.
    EXPECT_TRUE(event.Wait(0));
    headless::SetKey(kKeyA, true);
    EXPECT_FALSE(event.Wait(0)) << "keys are not mouse events";
    // The event is a local and is gone before TearDown releases the device, so the device must let
    // go of it first.
    SetMouseNotification(mouse, nullptr);
    headless::MoveMouse(1, 1);
    EXPECT_FALSE(event.Wait(0));
}

// With the wake-ups off the mouse changes without a signal, and reads still find the change; a reset turns
// them on again.
TEST_F(InputDeviceTest, MouseChangesWakeNobodyWhileTheWakeUpsAreOff) {
    InputDevice mouse = Keep(OpenMouse(window, eCooperation::Foreground));
    ASSERT_TRUE(AcquireDevice(mouse));
    Event event;
    SetMouseNotification(mouse, &event);
    headless::SetMouseThreadWakeups(false);
    headless::SetMouseButton(0, true);
    headless::TurnWheel(-kWheelStep);
    EXPECT_FALSE(event.Wait(0));
    sMouseReading reading;
    ASSERT_TRUE(ReadMouse(mouse, reading, eMouseRead::Sampling));
    EXPECT_NE(reading.buttons[0], 0);
    // The device and its notification outlive the reset; only the scripted settings return to
    // their defaults, so the next button change signals again.
    headless::Reset();
    headless::SetMouseButton(0, false);
    EXPECT_TRUE(event.Wait(0));
    SetMouseNotification(mouse, nullptr);
}

TEST_F(InputDeviceTest, JoystickAxesScaleToTheRangeWithTheDeadZone) {
    headless::SetJoystickCount(1);
    ASSERT_EQ(CountJoysticks(), 1);
    InputDevice joystick = Keep(OpenJoystick(0, window));
    ASSERT_NE(joystick, nullptr);
    // Indices start at 0, so with one joystick attached index 1 cannot be opened.
    EXPECT_EQ(Keep(OpenJoystick(1, window)), nullptr);
    ASSERT_TRUE(SetJoystickRange(joystick, -10, 10));
    ASSERT_TRUE(SetJoystickDeadZone(joystick, 1000));
    // A refused value must leave the earlier 1000 in force, since the cases below depend on it.
    EXPECT_FALSE(SetJoystickDeadZone(joystick, 10001));
    ASSERT_TRUE(AcquireDevice(joystick));

    struct sCase {
        int32_t raw;
        int32_t scaled;
    };
    // The dead zone is a tenth of the travel, about 3277, so 3000 and -3200 give 0. The rest is
    // stretched over the whole range and rounded: 16384 gives (16384 - 3277) / (32767 - 3277) * 10
    // = 4.4, so 4, and 29491 gives 8.9, so 9.
    const sCase cases[] = {{0, 0},        {3000, 0},  {-3200, 0},   {32767, 10},
                           {-32768, -10}, {16384, 4}, {-16384, -4}, {29491, 9}};
    for (const sCase& c : cases) {
        // The y axis gets the opposite value, so both axes and both signs are checked at once. For
        // -32768 that is 32768, one past the 16-bit maximum, and y must still stop at 10.
        headless::SetJoystickAxes(0, c.raw, -c.raw);
        ASSERT_TRUE(PollJoystick(joystick));
        sJoystickReading reading;
        ASSERT_TRUE(ReadJoystick(joystick, reading));
        EXPECT_EQ(reading.x, c.scaled) << c.raw;
        EXPECT_EQ(reading.y, c.raw == -32768 ? 10 : -c.scaled) << c.raw;
    }
    headless::SetJoystickButton(0, 31, true);
    sJoystickReading reading;
    // Read without a new poll: the button change is visible all the same.
    ASSERT_TRUE(ReadJoystick(joystick, reading));
    EXPECT_EQ(reading.buttons[31], kHeld);

    // Unplugging makes the poll fail but does not close the device, so TearDown still has a
    // reference to release.
    headless::SetJoystickAttached(0, false);
    EXPECT_FALSE(PollJoystick(joystick));
}

TEST_F(InputDeviceTest, KeysTranslateToCharacters) {
    struct sCase {
        std::vector<uint8_t> held;
        bool capsLock;
        uint8_t key;
        std::u16string text;
    };
    // Shift and Caps Lock cancel out on letters, and Caps Lock leaves digits alone. Ctrl with a
    // letter gives its place in the alphabet, so C is 3. An empty text means the key must yield no
    // characters at all.
    const sCase cases[] = {
        {{}, false, kKeyA, u"a"},
        {{kKeyLeftShift}, false, kKeyA, u"A"},
        {{kKeyRightShift}, false, kKeyZ, u"Z"},
        {{}, true, kKeyA, u"A"},
        {{kKeyLeftShift}, true, kKeyA, u"a"},
        {{kKeyLeftShift}, false, kKey1, u"!"},
        {{}, true, kKey1, u"1"},
        {{kKeyRightShift}, false, kKeySlash, u"?"},
        {{}, false, kKeySpace, u" "},
        {{}, false, kKeyBackspace, u"\b"},
        {{}, false, kKeyReturn, u"\r"},
        {{}, false, kKeyEscape, u"\x1b"},
        {{}, false, kKeyTab, u"\t"},
        {{kKeyLeftControl}, false, kKeyC, u"\x03"},
        {{kKeyRightControl}, false, kKey1, u""},
        // Ctrl's codes on the keys that are not letters, as the PC keyboard gives them.
        {{kKeyLeftControl}, false, kKeyReturn, u"\n"},
        {{kKeyLeftControl}, false, kKeyBackspace, u"\x7f"},
        {{kKeyLeftControl}, false, kKeyLeftBracket, u"\x1b"},
        {{kKeyLeftControl}, false, kKeyBackslash, u"\x1c"},
        {{kKeyRightControl}, false, kKeyRightBracket, u"\x1d"},
        {{kKeyLeftControl, kKeyLeftShift}, false, kKey6, u"\x1e"},
        {{kKeyLeftControl, kKeyRightShift}, false, kKeyMinus, u"\x1f"},
        {{kKeyLeftControl}, false, kKeySpace, u" "},
        {{kKeyLeftControl}, false, kKeyEscape, u"\x1b"},
        {{kKeyLeftControl}, false, kKeyTab, u""},
        {{kKeyLeftControl, kKeyLeftShift}, false, kKeyA, u""},
        {{kKeyLeftControl, kKeyLeftShift}, false, kKey2, u""},
        {{kKeyLeftControl}, false, kKeyNumpadMinus, u""},
        // The left Alt alone types nothing; Ctrl with Alt is AltGr, which a US keyboard does not have.
        {{kKeyLeftAlt}, false, kKeyA, u""},
        {{kKeyLeftControl, kKeyLeftAlt}, false, kKeyA, u""},
        {{kKeyRightAlt}, false, kKeyQ, u""},
        {{}, false, kKeyNumpadMinus, u"-"},
        {{}, false, kKeyNumpad7, u""},
        {{}, false, kKeyNumpadEnter, u""},
        {{}, false, kKeyF1, u""},
        {{}, false, kKeyLeftShift, u""},
    };
    for (const sCase& c : cases) {
        uint8_t state[kKeyboardStateSize] = {};
        for (uint8_t key : c.held)
            state[key] = kHeld;
        // The translated key is marked as held too, as it would be in a state read while it is
        // pressed.
        state[c.key] = kHeld;
        // Caps Lock is a toggle kept outside the key array. It is set for every case, so one case
        // cannot affect the next.
        headless::SetCapsLock(c.capsLock);
        char16_t out[10] = {};
        int n = KeyToChars(c.key, state, out, 10);
        // The text is built from the returned count, not up to a terminator, so surplus characters
        // would show as a mismatch.
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.text) << "key " << int(c.key);
    }
    uint8_t state[kKeyboardStateSize] = {};
    char16_t one[1];
    // With no capacity the result is 0 even for a key that yields a character.
    EXPECT_EQ(KeyToChars(kKeyA, state, one, 0), 0) << "no room";
}

} // namespace
