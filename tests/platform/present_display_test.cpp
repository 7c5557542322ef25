// labels: display
// A real window on the X display: a 4:3 back buffer presented into a wider window keeps its shape, with black
// bars beside it, and the pointer, moved by the X server, is read in back-buffer pixels. A full-screen device
// covers the whole display, and a window placed at a size afterwards has that size again, even where no
// window manager answers the full-screen requests (as on the test's X server). The screenshots are left in
// the test output folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/gpu.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tests/support/message_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform;

int64_t Procedure(WindowHandle window, eMsg message, int64_t wparam, int64_t lparam) {
    return DefWindowProc(window, message, wparam, lparam);
}

// A device with a back buffer of that size on the window.
cGpuDevice* OpenDevice(cGpuSystem& system, WindowHandle window, int32_t width, int32_t height, bool windowed,
                       uint32_t& code) {
    sGpuPresent present;
    present.width = static_cast<uint32_t>(width);
    present.height = static_cast<uint32_t>(height);
    present.windowed = windowed;
    present.window = window;
    return system.CreateDevice(present, code);
}

// Clears the back buffer to the colour and presents it until the window named `title` shows a picture
// `shown` accepts (for two minutes at the most); the last screenshot is left in `shot`.
bool PresentUntil(cGpuDevice* device, const std::string& display, const std::string& title, uint32_t colour,
                  const std::function<bool(const sScreenshot&)>& shown, sScreenshot& shot, std::string& error) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        test::PumpMessages();
        device->Clear(kClearTarget, colour, 1.0f, 0);
        device->Present();
        SleepMs(50);
        if (GrabWindow(display, title, shot, error) && shown(shot))
            return true;
    }
    return false;
}

TEST(PresentDisplay, AWiderWindowShowsThePictureWithBarsAndMapsThePointer) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no X display for this run";
    setenv("DISPLAY", display, 1);
    SetBackendForTests(eBackend::Sdl);
    const std::string title = "zt present test";
    ASSERT_TRUE(RegisterWindowClass("zt_present", &Procedure));
    WindowHandle window = CreateAppWindow("zt_present", title, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowStyle(window, eWindowStyle::Popup);
    PlaceWindow(window, eZBand::Keep, 0, 0, 400, 150, false);
    ShowWindow(window, true);

    std::unique_ptr<cGpuSystem> system(CreateGpuSystem());
    ASSERT_TRUE(system);
    uint32_t code = 0;
    cGpuDevice* device = OpenDevice(*system, window, 160, 120, true, code);
    ASSERT_NE(device, nullptr) << std::hex << code;

    // 400 x 150: the 4:3 picture is 200 x 150 from x 100.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    sScreenshot shot;
    std::string error;
    const bool shown = PresentUntil(device, display, title, 0xFFFF0000, [](const sScreenshot& picture) {
        if (picture.width != 400 || picture.height != 150)
            return false;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.rgb[static_cast<size_t>(y) * picture.width + x] != (x >= 100 && x < 300 ? 0xFF0000u : 0u))
                    return false;
        return true;
    }, shot, error);
    SaveScreenshot(shot, CurrentTestName());
    EXPECT_TRUE(shown) << "the window does not show a centred 200 x 150 picture between black bars " << error;

    // The pointer at (150, 75) of the window is (40, 60) of the back buffer. Input is watched once a device
    // is open.
    InputDevice mouse = OpenMouse(window, eCooperation::Background);
    ASSERT_NE(mouse, nullptr);
    ASSERT_EQ(std::system(("DISPLAY=" + std::string(display) + " xdotool mousemove 150 75").c_str()), 0);
    int32_t x = -1, y = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        test::PumpMessages();
        device->Present();
        if (GetCursorClientPosition(window, x, y) && x == 40 && y == 60)
            break;
        SleepMs(20);
    }
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);

    // Presenting waits for the retrace where there is one, which this display has not: the main loop is told
    // to space the frames itself, at most 60 a second, so that a quiet screen does not keep a core busy.
    EXPECT_EQ(GetFrameRateLimit(), 60u);

    ReleaseDevice(mouse);
    device->Release();
    system.reset();
    DestroyWindow(window);
}

TEST(PresentDisplay, AFullScreenDeviceCoversTheDisplayWithoutAWindowManager) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no X display for this run";
    setenv("DISPLAY", display, 1);
    SetBackendForTests(eBackend::Sdl);
    const std::string title = "zt full screen test";
    ASSERT_TRUE(RegisterWindowClass("zt_full_screen", &Procedure));
    WindowHandle window = CreateAppWindow("zt_full_screen", title, nullptr);
    ASSERT_NE(window, nullptr);
    // As the application goes full screen: a popup on top, shown where it is, with a back buffer of the
    // display's size.
    SetWindowStyle(window, eWindowStyle::Popup);
    PlaceWindow(window, eZBand::Topmost, 0, 0, 0, 0, true);
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    ASSERT_GT(width, 640);
    ASSERT_GT(height, 480);

    std::unique_ptr<cGpuSystem> system(CreateGpuSystem());
    ASSERT_TRUE(system);
    uint32_t code = 0;
    cGpuDevice* device = OpenDevice(*system, window, width, height, false, code);
    ASSERT_NE(device, nullptr) << std::hex << code;

    sScreenshot shot;
    std::string error;
    const bool covered = PresentUntil(device, display, title, 0xFF00FF00, [&](const sScreenshot& picture) {
        if (picture.width != width || picture.height != height)
            return false;
        for (uint32_t pixel : picture.rgb)
            if (pixel != 0x00FF00u)
                return false;
        return true;
    }, shot, error);
    SaveScreenshot(shot, CurrentTestName());
    EXPECT_TRUE(covered) << "the window is " << shot.width << " x " << shot.height << ", not the whole "
                         << width << " x " << height << " display in green " << error;

    // Back to a window, as the application leaves full screen: the window placed at its size, then the device
    // reset windowed. The window has that size again, all of it the picture.
    SetWindowStyle(window, eWindowStyle::Popup);
    PlaceWindow(window, eZBand::NotTopmost, 0, 0, 320, 240, false);
    sGpuPresent windowed = device->GetPresent();
    windowed.width = 320;
    windowed.height = 240;
    windowed.windowed = true;
    ASSERT_EQ(device->Reset(windowed), kGpuOk);
    const bool restored = PresentUntil(device, display, title, 0xFF0000FF, [](const sScreenshot& picture) {
        if (picture.width != 320 || picture.height != 240)
            return false;
        for (uint32_t pixel : picture.rgb)
            if (pixel != 0x0000FFu)
                return false;
        return true;
    }, shot, error);
    SaveScreenshot(shot, CurrentTestName() + "_windowed");
    EXPECT_TRUE(restored) << "the window is " << shot.width << " x " << shot.height
                          << ", not 320 x 240 in blue " << error;

    device->Release();
    system.reset();
    DestroyWindow(window);
}

} // namespace
