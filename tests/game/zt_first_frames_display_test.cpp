// labels: display
// The first frames of a start, read from the screen as often as it can be read, from before the program runs
// until the main menu stands: no frame is a white window (the look of a window shown before anything is
// drawn in it). The first frames and any white one are kept as pictures in the test output folder, with how
// many readings and distinct frames there were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A reading's share of nearly white pixels.
double WhiteShare(const sScreenshot& shot) {
    size_t white = 0;
    for (uint32_t pixel : shot.rgb)
        white += (pixel >> 16 & 0xFF) >= 0xF0 && (pixel >> 8 & 0xFF) >= 0xF0 && (pixel & 0xFF) >= 0xF0;
    return shot.rgb.empty() ? 0.0 : double(white) / double(shot.rgb.size());
}

TEST(ZtFirstFrames, NoFrameOfTheStartIsAWhiteWindow) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    std::string error;
    // Without a window manager the program centres its window on the screen.
    std::istringstream size(test::Shell("DISPLAY=" + display + " xdotool getdisplaygeometry"));
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(size >> screenWidth >> screenHeight);
    const int left = (screenWidth - kWidth) / 2, top = (screenHeight - kHeight) / 2;

    // A whole window takes too long to read between two frames: the sampler reads a band across the
    // window's middle, which a white window fills. Every distinct reading keeps its white share; whole
    // pictures of the first frames and of white ones are kept to be looked at.
    std::mutex lock;
    std::vector<double> frames;
    std::vector<std::pair<size_t, sScreenshot>> pictures;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread sampler([&] {
        std::vector<uint32_t> last;
        std::string why;
        while (!stop) {
            sScreenshot band;
            if (!GrabScreenArea(display, left, top + kHeight / 2 - 8, kWidth, 16, band, why))
                continue;
            ++reads;
            if (band.rgb == last)
                continue;
            last = band.rgb;
            const double white = WhiteShare(band);
            std::lock_guard<std::mutex> hold(lock);
            frames.push_back(white);
            sScreenshot whole;
            if ((frames.size() <= 4 || (white > 0.5 && pictures.size() < 8)) &&
                GrabScreenArea(display, left, top, kWidth, kHeight, whole, why))
                pictures.emplace_back(frames.size() - 1, whole);
        }
    });

    cTempFolder root;
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    const bool reached = window != 0 && zt.WaitForLine("screen: Main Menu working drawn");
    std::this_thread::sleep_for(1s);
    stop = true;
    sampler.join();
    ASSERT_NE(window, 0u) << error;
    ASSERT_TRUE(reached) << zt.Describe();
    const std::string placed =
        test::Shell("DISPLAY=" + display + " xdotool getwindowgeometry " + std::to_string(window));
    ASSERT_NE(placed.find("Position: " + std::to_string(left) + "," + std::to_string(top)), std::string::npos)
        << "the window is not where the frames were read: " << placed;

    std::printf("%d screen readings, %zu distinct frames from before the start to the main menu\n", reads.load(),
                frames.size());
    for (const auto& picture : pictures)
        SaveScreenshot(picture.second, CurrentTestName() + "_frame_" + std::to_string(picture.first));
    EXPECT_GT(frames.size(), 4u) << "the start was seen frame by frame";
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_LT(frames[i], 0.5) << "frame " << i << " is a white window";

    cTrace trace(zt);
    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
}

} // namespace
