#pragma once
// Small helpers that tests of several folders share.

#include <map>
#include <string>

class cTempFolder;

namespace test {

class cChildProcess;

// Starts the program in the folder and waits for its viewable window named `title` on the X display (found
// by the program's pid). On the CI machine a start has now and then shown no such window for minutes while
// the program ran on and ended cleanly when asked; until that is understood, such a start is reported on
// standard output (the display's windows, the program's output and threads), stopped, and tried once more.
// Returns the window, 0 with the reason in `error`.
unsigned long StartWithWindow(cChildProcess& program, const std::string& executable,
                              const std::string& folder, const std::string& display, const std::string& title,
                              std::string& error);

// Starts the game of the build tree (ZT_BINARY_DIR) in the folder, on the X display, with its input trace
// on, and waits for its window and its "input: ready" line. Returns the window's id as text; "" with the
// reason in `error` when the game, its window or its input never came.
std::string StartTracedGame(cChildProcess& program, const cTempFolder& folder, const std::string& display,
                            std::string& error);

// Prepares a start of the real game with its working folder `work` (made here) inside root: the settings
// folder root/data_home/Kestrow/zt with a windowed 1024 x 768 mode, and the program's environment (its own
// single-instance lock and settings, the display, the real platform, SDL's audio driver); the working
// folder's log is shown on failure. False when a folder or the settings cannot be written.
bool PrepareWindowedGame(cChildProcess& program, const cTempFolder& root, const std::string& work,
                         const std::string& display, const char* audioDriver);

// The X display this test may use, or nullptr: the one ctest gave it from the displays ./test started (a
// display test takes one "x_display" resource, whose id is the display's number), else ZT_TEST_DISPLAY (a
// tree's own ctest gives its one resource the id "given": the tests take turns on that display).
const char* TestDisplay();

// The X display for a test of the real game on the bundled content, or "" with the reason to skip in `why`
// (no display for this run, no build or source tree named, no xdotool).
std::string BundledGameDisplay(std::string& why);

// Starts the game of the build tree (ZT_BINARY_DIR) on the repository's bundled content (ZT_SOURCE_DIR/content,
// linked as it is) in root/work, on the X display, with its input trace on and SDL's disk audio writing
// root/audio.raw; as a first start (an empty per-user data folder root/data_home: no settings, no profiles)
// or with the windowed settings of PrepareWindowedGame. Waits for its window, titled from the game's texts.
// Returns the window, 0 with the reason in `error`.
unsigned long StartBundledGame(cChildProcess& program, const cTempFolder& root, const std::string& display,
                               bool firstStart, std::string& error);
// The same on the bundled content with some of its "data" files replaced for the test: `replaced` maps a
// path below "data" ("levels/location2.xml") to the text that stands there instead. The rest of "data" is
// the bundled files, linked one by one.
unsigned long StartBundledGame(cChildProcess& program, const cTempFolder& root, const std::string& display,
                               bool firstStart, const std::map<std::string, std::string>& replaced,
                               std::string& error);
// The same with the windowed settings and the players checked in under tests/profiles/<players> (their
// index, which names the current one, and their profiles) in the settings folder: a start that finds a
// player who has come that far, made by the game itself (tests/game/first_errands_profile_test.cpp writes
// "after_first_errands": kim, the story's first errands done, Palm Cove to play; and "after_palm_cove": kim
// with Palm Cove's gold and a wealth one income payment short of the sea route). An absolute `players` is
// a folder of players the test wrote itself (such a player changed, tests/game/profile_fixtures.h).
unsigned long StartBundledGameAs(cChildProcess& program, const cTempFolder& root, const std::string& display,
                                 const std::string& players, const std::map<std::string, std::string>& replaced,
                                 std::string& error);

// The same as a returning player's start with the settings file's whole text given.
unsigned long StartBundledGameWithSettings(cChildProcess& program, const cTempFolder& root,
                                           const std::string& display, const std::string& settings,
                                           std::string& error);

// What the shell command printed on standard output.
std::string Shell(const std::string& command);

// The line of a crash report's stack trace that names the function (", " and the text given), or "".
std::string FrameLineOf(const std::string& report, const std::string& function);

} // namespace test
