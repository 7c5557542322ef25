/*
 * Starts the real game for a display test and hands back its window. The StartBundledGame variants
 * meet in StartBundled, which lays out folders under root, sets the child's environment and ends
 * in StartWithWindow, where the process starts and its window is polled for. That order is fixed,
 * since a running process sees no later change to its environment. The start functions report
 * failure as 0 or an empty string, with the reason in an output parameter. TestDisplay and
 * BundledGameDisplay settle beforehand whether there is a display to run on.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"

namespace test {

unsigned long StartWithWindow(cChildProcess& program, const std::string& executable,
                              const std::string& folder, const std::string& display, const std::string& title,
                              std::string& error) {
    unsigned long window = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (!program.Start(executable, {}, folder)) {
            error = program.Describe();
            return 0;
        }
        // The lambda leaves the id it finds in window, so WaitFor's own result is not needed. The
        // first attempt gets 90 seconds, the second the full child deadline.
        program.WaitFor([&] { return (window = FindWindowOf(display, program.GetPid(), title, error)) != 0; },
                        attempt == 1 ? std::chrono::milliseconds(std::chrono::seconds(90)) : kChildDeadline);
        if (window)
            return window;
        // The report is gathered before Stop, while the program's windows and state can still be
        // described.
        std::string report = error + "\n" + DescribeWindows(display) + program.Describe();
        // Only a program that still runs without a window earns a second start; one that ended by
        // itself would hide its failure behind a retry.
        if (attempt == 2 || !program.IsRunning()) {
            error = report;
            return 0;
        }
        std::printf("start %d showed no window named %s: %s\n", attempt, title.c_str(), report.c_str());
        // Standard output may be buffered when it is piped; flushing gets the report out even if
        // the test is killed during the second wait.
        std::fflush(stdout);
        program.Stop();
    }
    return 0;
}

std::string StartTracedGame(cChildProcess& program, const cTempFolder& folder, const std::string& display,
                            std::string& error) {
    const char* binaryDir = std::getenv("ZT_BINARY_DIR");
    if (!binaryDir) {
        error = "ZT_BINARY_DIR is not set";
        return std::string();
    }
    program.SetEnv("ZT_PLATFORM", nullptr);
    program.SetEnv("ZT_INPUT_TRACE", "1");
    program.SetEnv("XDG_RUNTIME_DIR", folder.Path().c_str()); // its own single-instance lock
    program.SetEnv("XDG_DATA_HOME", (folder / "data_home").c_str());
    program.AddLogFile(folder / "zt_0.txt");
    unsigned long id =
        StartWithWindow(program, std::string(binaryDir) + "/zt", folder.Path(), display, "Loading...", error);
    if (id == 0)
        return std::string();
    // A window alone does not show that input is being read, so a caller that sends keys at once
    // could lose them without this wait.
    if (!program.WaitForLine("input: ready")) {
        error = "no input trace\n" + program.Describe();
        return std::string();
    }
    return std::to_string(id);
}

namespace {

// An empty per-user data folder root/data_home, the working folder, and the program's environment (its own
// single-instance lock and that data folder, the display, the real platform, SDL's audio driver).
bool PrepareFirstStart(cChildProcess& program, const cTempFolder& root, const std::string& work,
                       const std::string& display, const char* audioDriver) {
    // The single quotes let the paths hold spaces, but a path must not hold a single quote itself.
    // With -p, folders that already exist are no error.
    if (std::system(("mkdir -p '" + work + "' '" + (root / "data_home") + "'").c_str()) != 0)
        return false;
    program.SetEnv("DISPLAY", display.c_str());
    program.SetEnv("XDG_RUNTIME_DIR", root.Path().c_str());
    program.SetEnv("XDG_DATA_HOME", (root / "data_home").c_str());
    program.SetEnv("ZT_PLATFORM", nullptr);
    program.SetEnv("SDL_AUDIODRIVER", audioDriver);
    program.AddLogFile(work + "/zt_0.txt");
    return true;
}

} // namespace

bool PrepareWindowedGame(cChildProcess& program, const cTempFolder& root, const std::string& work,
                         const std::string& display, const char* audioDriver) {
    // This must stay below the folder that PrepareFirstStart names in XDG_DATA_HOME, or the game
    // would not be pointed at these settings.
    const std::string settings = root / "data_home/Kestrow/zt";
    if (!PrepareFirstStart(program, root, work, display, audioDriver) ||
        std::system(("mkdir -p '" + settings + "'").c_str()) != 0)
        return false;
    return cTempFolder::WriteFile(settings + "/zt.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n\t<config>\n"
                                                        "\t\t<item id=\"video.window\" value=\"1\"/>\n"
                                                        "\t\t<item id=\"video.width\" value=\"1024\"/>\n"
                                                        "\t\t<item id=\"video.height\" value=\"768\"/>\n"
                                                        "\t</config>\n</config>\n");
}

const char* TestDisplay() {
    // Worked out once, on the first call, so later changes to the environment are not seen. Being
    // static, the string also keeps the returned pointer valid.
    static const std::string display = [] {
        // "id:99,slots:1"
        const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_X_DISPLAY");
        const std::string resource = given ? given : "";
        if (resource.rfind("id:", 0) == 0) {
            // For "id:99,slots:1" the comma is at 5, so 5 - 3 = 2 characters from index 3 give
            // "99" and the display ":99". Without a comma the count is huge and substr stops at
            // the end of the text.
            const std::string id = resource.substr(3, resource.find(',') - 3);
            if (id != "given")
                return ":" + id;
        }
        const char* named = std::getenv("ZT_TEST_DISPLAY");
        return std::string(named ? named : "");
    }();
    return display.empty() ? nullptr : display.c_str();
}

std::string BundledGameDisplay(std::string& why) {
    const char* display = TestDisplay();
    if (!display || !*display || !std::getenv("ZT_BINARY_DIR") || !std::getenv("ZT_SOURCE_DIR")) {
        why = "no X display for this run";
        return std::string();
    }
    // The shell's "command -v" prints something only when it finds the program, so empty output
    // means it is missing.
    if (Shell("command -v xdotool").empty()) {
        why = "xdotool is not installed";
        return std::string();
    }
    return display;
}

namespace {

// Declared ahead so that the public variants can call it. The default for settings stands here
// alone, because C++ does not let the definition repeat it.
unsigned long StartBundled(cChildProcess& program, const cTempFolder& root, const std::string& display,
                           bool firstStart, const std::string& players,
                           const std::map<std::string, std::string>& replaced, std::string& error,
                           const std::string* settings = nullptr);

} // namespace

unsigned long StartBundledGame(cChildProcess& program, const cTempFolder& root, const std::string& display,
                               bool firstStart, std::string& error) {
    return StartBundledGame(program, root, display, firstStart, {}, error);
}

unsigned long StartBundledGame(cChildProcess& program, const cTempFolder& root, const std::string& display,
                               bool firstStart, const std::map<std::string, std::string>& replaced,
                               std::string& error) {
    return StartBundled(program, root, display, firstStart, "", replaced, error);
}

unsigned long StartBundledGameAs(cChildProcess& program, const cTempFolder& root, const std::string& display,
                                 const std::string& players, const std::map<std::string, std::string>& replaced,
                                 std::string& error) {
    // firstStart is false because the players are copied into the settings folder, which only
    // PrepareWindowedGame makes.
    return StartBundled(program, root, display, false, players, replaced, error);
}

unsigned long StartBundledGameWithSettings(cChildProcess& program, const cTempFolder& root,
                                           const std::string& display, const std::string& settings,
                                           std::string& error) {
    return StartBundled(program, root, display, false, "", {}, error, &settings);
}

namespace {

// Every step returns 0 with its own reason at the first failure, leaving what was already made in
// root. The root should be fresh for each call, as symlink refuses a name that exists.
unsigned long StartBundled(cChildProcess& program, const cTempFolder& root, const std::string& display,
                           bool firstStart, const std::string& players,
                           const std::map<std::string, std::string>& replaced, std::string& error,
                           const std::string* settings) {
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    const char* sources = std::getenv("ZT_SOURCE_DIR");
    if (!binaries || !sources) {
        error = "ZT_BINARY_DIR or ZT_SOURCE_DIR is not set";
        return 0;
    }
    const std::string work = root / "work";
    const bool prepared = firstStart ? PrepareFirstStart(program, root, work, display, "disk")
                                     : PrepareWindowedGame(program, root, work, display, "disk");
    // The given text overwrites the zt.xml that PrepareWindowedGame has just written. It relies on
    // that call for the folder, so settings go with firstStart false.
    if (!prepared || (settings && !cTempFolder::WriteFile(root / "data_home/Kestrow/zt/zt.xml", *settings))) {
        error = "cannot prepare the folders in " + root.Path();
        return 0;
    }
    // Copies, not links: the game saves its players over them.
    const std::string playersFolder =
        players.empty() || players[0] == '/' ? players : std::string(sources) + "/tests/profiles/" + players;
    // The star stands outside the quotes so that the shell expands it. A folder without files
    // fails as well, since cp then gets the bare pattern. A plain name such as "after_palm_cove"
    // is looked up in the source tree, while "/tmp/players" is used as it is.
    if (!players.empty() &&
        std::system(("cp '" + playersFolder + "'/* '" + (root / "data_home/Kestrow/zt") + "'/").c_str()) != 0) {
        error = "cannot copy the players of " + playersFolder;
        return 0;
    }
    for (const char* group : {"data", "localization", "splash"}) {
        const std::string content = std::string(sources) + "/content/" + group;
        const std::string linked = work + "/" + group;
        // A group with replaced files is a folder tree of its own whose files link to the bundled ones.
        const bool copied = group == std::string("data") && !replaced.empty();
        // cp -rs makes real folders holding one symbolic link per file. Such links need an
        // absolute source path, so ZT_SOURCE_DIR must be absolute.
        const bool made = copied ? std::system(("cp -rs '" + content + "' '" + linked + "'").c_str()) == 0
                                 : symlink(content.c_str(), linked.c_str()) == 0;
        if (!made) {
            error = std::string("cannot link the content group ") + group;
            return 0;
        }
    }
    for (const auto& file : replaced) {
        const std::string path = work + "/data/" + file.first;
        // The link is removed first because writing through it would change the bundled file
        // itself. This relies on "data" being a tree of its own whenever something is replaced;
        // with one link for the whole folder, unlink would delete from the source tree. ENOENT is
        // accepted so that a test can add a file the bundle does not have.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = "cannot replace " + path;
            return 0;
        }
        if (!cTempFolder::WriteFile(path, file.second)) {
            error = "cannot write " + path;
            return 0;
        }
    }
    program.SetEnv("ZT_INPUT_TRACE", "1");
    // This names the output file of SDL's "disk" audio driver, which both ways of preparing above
    // select.
    program.SetEnv("SDL_DISKAUDIOFILE", (root / "audio.raw").c_str());
    return StartWithWindow(program, std::string(binaries) + "/zt", work, display, "Island Resort", error);
}

} // namespace

// Blocks until the command closes its output. Standard error and the exit status are not passed
// on, so a command that fails silently looks like one that printed nothing. Lines over 255
// characters arrive in pieces and are joined again.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string FrameLineOf(const std::string& report, const std::string& function) {
    // The first match wins, and it is a prefix match: "Load" also finds ", LoadLevel".
    size_t at = report.find(", " + function);
    if (at == std::string::npos)
        return std::string();
    // On the report's first line rfind gives npos, and npos + 1 wraps to 0, the start of the text.
    size_t start = report.rfind('\n', at) + 1;
    // When no newline follows, the count is larger than what is left and substr takes the rest.
    return report.substr(start, report.find('\n', at) - start);
}

} // namespace test
