// Typed text on a German keyboard, on the real SDL backend: the test's own X server gets the layout, xdotool
// types on it, and the program's input trace shows the characters the layout made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/own_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

TEST(KeyboardLayout, TypedTextIsWhatTheLayoutMakes) {
    if (test::Shell("command -v Xvfb").empty() || test::Shell("command -v xdotool").empty() ||
        test::Shell("command -v setxkbmap").empty())
        GTEST_SKIP() << "Xvfb, xdotool or setxkbmap is not installed";
    test::cOwnDisplay server;
    std::string why;
    const std::string display = server.Start(1280, 1024, why);
    ASSERT_FALSE(display.empty()) << why;
    setenv("DISPLAY", display.c_str(), 1);
    // A German keyboard: Y and Z trade places, Shift+2 types a double quote, AltGr+Q the at sign.
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " de").c_str()), 0);

    cTempFolder folder;
    test::cChildProcess program;
    std::string error;
    const std::string window = test::StartTracedGame(program, folder, display, error);
    ASSERT_FALSE(window.empty()) << error;

    // Without a window manager the test gives the window the focus; a key typed before the focus arrived
    // is not seen, so the first one is typed again until it is.
    bool focused = false;
    for (int attempt = 0; attempt < 10 && !focused; ++attempt) {
        test::Shell("xdotool windowfocus --sync " + window);
        test::Shell("xdotool keydown a");
        focused = program.WaitForLine("input: text a", std::chrono::seconds(10));
        test::Shell("xdotool keyup a");
    }
    ASSERT_TRUE(focused) << program.Describe();

    const struct {
        const char* keys; // xdotool key names, pressed in order and released in reverse
        const char* key;  // the trace line of the key that types (null: not checked)
        const char* text; // the trace line of what it typed (null: nothing to wait for)
    } cases[] = {
        {"shift 2", "input: key 0x03 down", "input: text \""},
        {"ISO_Level3_Shift q", "input: key 0x10 down", "input: text @"},
        {"y", "input: key 0x2c down", "input: text y"}, // where a US keyboard has Z
        {"shift z", "input: key 0x15 down", "input: text Z"},
        {"odiaeresis", "input: key 0x27 down", "input: text \u00f6"},
        {"shift odiaeresis", "input: key 0x27 down", "input: text \u00d6"},
        {"ssharp", "input: key 0x0c down", "input: text \u00df"},
        {"ISO_Level3_Shift e", "input: key 0x12 down", "input: text \u20ac"},
        // A dead key types nothing by itself; the next key types the composed letter.
        {"dead_circumflex", nullptr, nullptr},
        {"e", "input: key 0x12 down", "input: text \u00ea"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> keys;
        std::istringstream names(c.keys);
        for (std::string name; names >> name;)
            keys.push_back(name);
        // Each key stays down until the program has seen what it typed: a loaded machine may take longer
        // for one frame than a quick press lasts.
        std::string down = "xdotool", up = "xdotool";
        for (const std::string& key : keys)
            down += " keydown " + key;
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            up += " keyup " + *key;
        test::Shell(down);
        if (c.key) {
            EXPECT_TRUE(program.WaitForLine(c.key)) << c.keys << "\n" << program.Describe();
        }
        if (c.text) {
            EXPECT_TRUE(program.WaitForLine(c.text)) << c.keys << "\n" << program.Describe();
        }
        test::Shell(up);
        // The program reads the keys once a frame: a release and the next press inside one frame would be
        // no change at all, so the next case starts only once the release was seen.
        if (c.key) {
            std::string released = c.key;
            released.replace(released.rfind(" down"), 5, " up");
            EXPECT_TRUE(program.WaitForLine(released)) << c.keys << "\n" << program.Describe();
        }
    }
    EXPECT_EQ(program.Stop(), 0) << "ends cleanly when asked\n" << program.Describe();
}

} // namespace
