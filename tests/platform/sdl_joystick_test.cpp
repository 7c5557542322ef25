// The SDL joystick path, driven by a virtual joystick: no device or display needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// Input goes in through SDL's own handle and comes out through the platform calls, so scaling,
// dead zone and button mapping are checked end to end.
TEST(SdlJoystick, VirtualJoystickReadsScaledAxesAndButtons) {
    SetBackendForTests(eBackend::Sdl);
    // SDL picks its joystick drivers when the subsystem starts, so the hint has to come before the
    // init.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        GTEST_SKIP() << "no joystick subsystem: " << SDL_GetError();
    if (SDL_NumJoysticks() != 0)
        GTEST_SKIP() << "a real joystick is attached; this test wants only its own";
    int virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 20, 0);
    ASSERT_GE(virtualIndex, 0) << SDL_GetError();

    ASSERT_EQ(CountJoysticks(), 1);
    InputDevice joystick = OpenJoystick(virtualIndex, nullptr);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(GetJoystickButtonCount(joystick), 20);
    ASSERT_TRUE(SetJoystickRange(joystick, -10, 10));
    // The dead zone is not in SDL's raw units, as raw 2000 counts as inside a zone of 1000.
    ASSERT_TRUE(SetJoystickDeadZone(joystick, 1000));
    EXPECT_FALSE(PollJoystick(joystick)) << "not acquired";
    ASSERT_TRUE(AcquireDevice(joystick));

    // SDL finds only opened joysticks by instance id, so this lookup has to follow OpenJoystick.
    SDL_Joystick* native = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(virtualIndex));
    ASSERT_NE(native, nullptr);
    SDL_JoystickSetVirtualAxis(native, 0, 32767);
    SDL_JoystickSetVirtualAxis(native, 1, 2000); // inside the dead zone
    SDL_JoystickSetVirtualButton(native, 5, SDL_PRESSED);
    // The virtual setters only store values; this update moves them into the state that is read.
    SDL_JoystickUpdate();

    ASSERT_TRUE(PollJoystick(joystick));
    sJoystickReading reading;
    ASSERT_TRUE(ReadJoystick(joystick, reading));
    EXPECT_EQ(reading.x, 10);
    EXPECT_EQ(reading.y, 0);
    EXPECT_EQ(reading.buttons[5], kHeld);
    EXPECT_EQ(reading.buttons[4], 0);
    EXPECT_EQ(reading.buttons[25], 0) << "beyond the joystick's buttons";

    ReleaseDevice(joystick);
    SDL_JoystickDetachVirtual(virtualIndex);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
