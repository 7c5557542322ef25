// labels: display
// A windowed start whose settings move the window far off the display's middle: the real program on the
// bundled content, on a display of the test's own (1600 x 1000, where the 1024 x 768 window has 288 columns
// and 116 rows of room each way) with openbox framing its windows. Whichever way the offsets point, the
// window with the manager's frame around it lies wholly on the display, in the display's corner they point
// to, and the log says which place was used. The window's place is read from the X server (its frame extents
// and its client area's place on the root window).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/own_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"
#include "tests/support/window_facts.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPlaceDisplayWidth = 1600;
constexpr int kPlaceDisplayHeight = 1000;

struct sPlaceCase {
    const char* what;
    int x, y;         // "video.x" and "video.y"
    const char* told; // the log's line
    // Where the offsets push it (a positive offset moves the window up and to the left): into the display's
    // top left corner (the frame's top within its own thickness of the display's, as the room for the offsets
    // is reckoned without the frame), else with the frame's bottom right corner on the display's.
    bool topLeft;
};

class WindowPlace : public ::testing::TestWithParam<sPlaceCase> {};

// The frame's outer rectangle on the screen: left, top, right, bottom.
std::vector<int> OuterRectangle(const sWindowFacts& facts) {
    return {facts.x - facts.frame[0], facts.y - facts.frame[2], facts.x + facts.width + facts.frame[1],
            facts.y + facts.height + facts.frame[3]};
}

bool WhollyOnTheDisplay(const sWindowFacts& facts) {
    const std::vector<int> outer = OuterRectangle(facts);
    return outer[0] >= 0 && outer[1] >= 0 && outer[2] <= kPlaceDisplayWidth &&
           outer[3] <= kPlaceDisplayHeight;
}

TEST_P(WindowPlace, FarOffsetsLeaveTheFramedWindowWhollyOnTheDisplay) {
    const sPlaceCase& c = GetParam();
    std::string unavailable;
    if (test::BundledGameDisplay(unavailable).empty())
        GTEST_SKIP() << unavailable;
    if (test::Shell("command -v openbox").empty())
        GTEST_SKIP() << "openbox is not installed: no window manager to frame the window";
    test::cOwnDisplay own;
    std::string error;
    const std::string display = own.Start(kPlaceDisplayWidth, kPlaceDisplayHeight, error);
    ASSERT_FALSE(display.empty()) << error;
    ASSERT_TRUE(own.StartWindowManager("openbox", error)) << error;

    cTempFolder root;
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
                                 "\t\t<item id=\"video.window\" value=\"1\"/>\n"
                                 "\t\t<item id=\"video.width\" value=\"1024\"/>\n"
                                 "\t\t<item id=\"video.height\" value=\"768\"/>\n"
                                 "\t\t<item id=\"video.x\" value=\"" +
                                 std::to_string(c.x) + "\"/>\n\t\t<item id=\"video.y\" value=\"" +
                                 std::to_string(c.y) + "\"/>\n\t</config>\n</config>";
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameWithSettings(zt, root, display, settings, error);
    ASSERT_NE(window, 0u) << error;
    zt_player::cTrace trace(zt);
    ASSERT_TRUE(trace.Wait("screen: portal_logo working drawn")) << zt.Describe();

    // Once framed, and again once the game has drawn its next screen: the manager may still move it between.
    sWindowFacts facts;
    const auto framed = [&] {
        return ReadWindowFacts(display, window, facts, error) && facts.framed && facts.HasFrame() &&
               facts.width == 1024 && facts.height == 768;
    };
    ASSERT_TRUE(zt.WaitFor(framed, 60s)) << facts.Describe() << " " << error << "\n" << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Main Menu working drawn")) << zt.Describe();
    ASSERT_TRUE(framed()) << facts.Describe() << " " << error;
    const std::vector<int> outer = OuterRectangle(facts);
    EXPECT_TRUE(WhollyOnTheDisplay(facts))
        << "the frame spans " << outer[0] << ", " << outer[1] << " to " << outer[2] << ", " << outer[3]
        << " on the " << kPlaceDisplayWidth << " x " << kPlaceDisplayHeight
        << " display: " << facts.Describe();
    if (c.topLeft)
        EXPECT_TRUE(outer[0] == 0 && outer[1] >= 0 && outer[1] <= facts.frame[2]) << facts.Describe();
    else
        EXPECT_TRUE(outer[2] == kPlaceDisplayWidth && outer[3] == kPlaceDisplayHeight) << facts.Describe();

    EXPECT_EQ(zt.Stop(), 0) << zt.Describe();
    const std::string log = cTempFolder::ReadFile(root / "work/zt_0.txt");
    EXPECT_NE(log.find(c.told), std::string::npos) << log;
    EXPECT_EQ(zt_player::LoggedErrors(log), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, WindowPlace,
    testing::Values(
        sPlaceCase{"Negative", -5000, -5000,
                   "Warning: Window position -5000, -5000 lies off the 1600 x 1000 display, using "
                   "-288, -116!",
                   false},
        sPlaceCase{"Positive", 5000, 5000,
                   "Warning: Window position 5000, 5000 lies off the 1600 x 1000 display, using "
                   "288, 116!",
                   true}),
    [](const testing::TestParamInfo<sPlaceCase>& info) { return info.param.what; });

} // namespace
