// labels: display
// Settings can never stop the game from starting: the real program on the bundled content, under X, with a
// settings file that asks for a window of 65536 x 65536 pixels (X takes no window that large), comes up in a
// window the display can show, says in its log what it asked and what it used, and reaches the main menu
// (with a first start's name question over it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"
#include "tests/support/zt_player.h"

namespace {

TEST(ZtSettings, AWindowLargerThanXTakesStartsInOneTheDisplayShows) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;

    cTempFolder root;
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
                                 "\t\t<item id=\"video.window\" value=\"1\"/>\n"
                                 "\t\t<item id=\"video.width\" value=\"65536\"/>\n"
                                 "\t\t<item id=\"video.height\" value=\"65536\"/>\n"
                                 "\t</config>\n</config>";
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = test::StartBundledGameWithSettings(zt, root, display, settings, error);
    ASSERT_NE(window, 0u) << error;

    zt_player::cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    ASSERT_TRUE(trace.Wait("screen: portal_logo working drawn")) << zt.Describe();
    sScreenshot shot;
    ASSERT_TRUE(player.Grab(shot, error)) << error;
    // The display is 1280 x 1024: a window as wide as it would not fit with its frame, so the game takes the
    // display's width less 100 with the picture's shape.
    EXPECT_EQ(shot.width, 1180);
    EXPECT_EQ(shot.height, 885);
    // The logos leave by themselves; a first start then asks the player's name over the menu.
    ASSERT_TRUE(trace.Wait("screen: Main Menu working drawn")) << zt.Describe();
    ASSERT_TRUE(trace.Wait("screen: Edit Box working drawn")) << zt.Describe();
    ASSERT_TRUE(player.Grab(shot, error)) << error;
    SaveScreenshot(shot, CurrentTestName() + "_main_menu");
    EXPECT_GT(DrawnShare(shot), 0.05) << "the main menu is drawn";

    // A termination request ends the game through its normal way out, which saves the settings.
    EXPECT_EQ(zt.Stop(), 0) << zt.Describe();
    const std::string log = cTempFolder::ReadFile(root / "work/zt_0.txt");
    EXPECT_NE(
        log.find("Warning: Window 65536 x 65536 does not fit the 1280 x 1024 display, using 1180 x 885!"),
        std::string::npos)
        << log;
    EXPECT_EQ(zt_player::LoggedErrors(log), std::vector<std::string>());
    // The file keeps what the player wrote: a larger display may take it one day.
    const std::string saved = cTempFolder::ReadFile(root / "data_home/Kestrow/zt/zt.xml");
    EXPECT_NE(saved.find("<item id=\"video.width\" value=\"65536\"/>"), std::string::npos) << saved;
}

} // namespace
