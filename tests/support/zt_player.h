#pragma once
// The player of the real-client display tests: where an object of a scene file lies on the 1024 x 768
// interface screen, the program's traced output read on from marks, and xdotool's pointer and keys on the
// program's window, each press held until the program has seen it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "source/xml.h"
#include "sources/win32/file_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"

namespace zt_player {

using namespace std::chrono_literals;

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

struct sPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The bottom left corner of the interface screen: no screen of a first start has a widget there, and the
// logos and the story dialog take a click anywhere.
constexpr sPoint kQuietCorner{24.0f, 24.0f};

// Where the object at `path` ("scene/child/child...") of the scene description file lies on the interface
// screen (units, origin bottom left, y up): the turns and translations of the "local" matrices along the
// path, the object's own first. False with the reason in `error` when the file or the path is not there.
inline bool ScreenPointOf(const std::string& file, const std::string& path, sPoint& point,
                          std::string& error) {
    cFileStream stream(file, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    cXmlDocument document;
    if (!stream.IsOpen() || !document.Load(stream)) {
        error = "cannot read " + file;
        return false;
    }
    std::vector<std::string> names;
    std::istringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');)
        names.push_back(name);
    std::vector<const cXmlNode*> chain;
    const cXmlNode* level = &document.GetRoot();
    for (size_t i = 0; i < names.size(); ++i) {
        const cXmlNode* found = nullptr;
        for (const cXmlNode* child = level->GetFirstChild(); child && !found; child = child->GetNext())
            if (GetXmlAttribute(child, "name", "") == names[i] && child->name != "add_motion")
                found = child;
        if (!found) {
            error = "no " + path + " in " + file;
            return false;
        }
        // The first name is the scene itself, whose objects stand at the screen's origin.
        if (i > 0)
            chain.push_back(found);
        level = found;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::istringstream numbers(GetXmlAttribute(*it, "local", "1 0 0 0 1 0 0 0 1 0 0 0"));
        float m[12] = {};
        for (float& value : m)
            if (!(numbers >> value)) {
                error = "a damaged \"local\" on the way to " + path;
                return false;
            }
        // A row vector times the 3 x 3 part, then the translation.
        const float nx = x * m[0] + y * m[3] + z * m[6] + m[9];
        const float ny = x * m[1] + y * m[4] + z * m[7] + m[10];
        const float nz = x * m[2] + y * m[5] + z * m[8] + m[11];
        x = nx;
        y = ny;
        z = nz;
    }
    point = sPoint{x, y};
    return true;
}

// Letters as the PC keyboard's set-1 key codes the program traces its keys by.
inline int KeyCodeOf(char letter) {
    static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int kFirst[] = {0x10, 0x1e, 0x2c};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; kRows[row][i]; ++i)
            if (kRows[row][i] == letter)
                return kFirst[row] + i;
    return -1;
}

inline std::string Hex(int code) {
    char text[16]; // room for any int, so no build warns of truncation
    std::snprintf(text, sizeof text, "0x%02x", code);
    return text;
}

// The program's traced output, read on from marks: a line is looked for after the last one found, so that
// a step cannot be satisfied by what an earlier step printed. The input lines (the program seeing a press)
// have their own mark: a screen that changes by itself may print its line before the press a test waits
// for, and that line must still be found afterwards.
class cTrace {
public:
    explicit cTrace(test::cChildProcess& program) : m_program(program) {}

    // Waits for the whole line after its mark; moves the mark past it.
    bool Wait(const std::string& line, std::chrono::milliseconds wait = test::kChildDeadline) {
        size_t& mark = MarkOf(line);
        return m_program.WaitFor(
            [&] {
                const size_t at = Find(line, mark);
                if (at == std::string::npos)
                    return false;
                mark = at + line.size() + 1;
                return true;
            },
            wait);
    }
    // Whether the line came at all since the start (waiting at most `wait`); the mark stays.
    bool Ever(const std::string& line, std::chrono::milliseconds wait) {
        return m_program.WaitFor([&] { return Find(line, 0) != std::string::npos; }, wait);
    }
    // Whether the line came after its mark (waiting at most `wait`); the mark stays.
    bool Came(const std::string& line, std::chrono::milliseconds wait) {
        const size_t mark = MarkOf(line);
        return m_program.WaitFor([&] { return Find(line, mark) != std::string::npos; }, wait);
    }

    // Waits for a line after the mark that starts with `prefix` and ends with `suffix`; moves the mark past it.
    bool WaitFor(const std::string& prefix, const std::string& suffix,
                 std::chrono::milliseconds wait = test::kChildDeadline) {
        return m_program.WaitFor(
            [&] {
                m_output = m_program.Output();
                for (size_t at = m_screenMark; at < m_output.size();) {
                    const size_t end = m_output.find('\n', at);
                    if (end == std::string::npos)
                        return false;
                    const std::string line = m_output.substr(at, end - at);
                    if ((at == 0 || m_output[at - 1] == '\n') && line.rfind(prefix, 0) == 0 &&
                        line.size() >= prefix.size() + suffix.size() &&
                        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
                        m_screenMark = end + 1;
                        return true;
                    }
                    at = end + 1;
                }
                return false;
            },
            wait);
    }

    // Takes every screen line printed so far as seen: a wait after this is for a line still to come.
    void Skip() {
        m_output = m_program.Output();
        m_screenMark = m_output.size();
    }

    // The last whole line that starts with `prefix`, or "" when none came yet; the marks stay.
    // Searched from the end: waits poll it every few milliseconds over an output that grows long.
    std::string Last(const std::string& prefix) {
        m_output = m_program.Output();
        const size_t found = m_output.rfind("\n" + prefix);
        const size_t start = found != std::string::npos ? found + 1 : m_output.rfind(prefix, 0) == 0 ? 0 : found;
        const size_t end = start != std::string::npos ? m_output.find('\n', start) : start;
        return end != std::string::npos ? m_output.substr(start, end - start) : std::string();
    }

    // Waits until no window's animation plays: the program's last "frames: " line is no longer "lively" (a
    // level's walkers keep it "steady"). Each frame's lines are printed together, so after a line waited on,
    // the last "frames: " line is at least as new as the change that line reported.
    bool Settled(std::chrono::milliseconds wait = test::kChildDeadline) {
        return m_program.WaitFor(
            [&] {
                const std::string frames = Last("frames: ");
                return !frames.empty() && frames != "frames: lively";
            },
            wait);
    }

private:
    size_t& MarkOf(const std::string& line) {
        return line.rfind("input: ", 0) == 0 ? m_inputMark : m_screenMark;
    }
    size_t Find(const std::string& line, size_t from) {
        m_output = m_program.Output();
        for (size_t at = m_output.find(line, from); at != std::string::npos;
             at = m_output.find(line, at + 1)) {
            const bool starts = at == 0 || m_output[at - 1] == '\n';
            const size_t end = at + line.size();
            if (starts && end < m_output.size() && m_output[end] == '\n')
                return at;
        }
        return std::string::npos;
    }

    test::cChildProcess& m_program;
    std::string m_output;
    size_t m_screenMark = 0;
    size_t m_inputMark = 0;
};

// The level's field as the level scenes lay it: 16 x 10 cells of 40 units around the field's middle.
constexpr float kCell = 40.0f;
constexpr sPoint kFieldMiddle{512.0f, 368.0f};

// The middle of a cell (column from the left, row from the top).
inline sPoint Cell(int column, int row) {
    return sPoint{kFieldMiddle.x - 8 * kCell + (column + 0.5f) * kCell,
                  kFieldMiddle.y + 5 * kCell - (row + 0.5f) * kCell};
}

// The last value the program traced with the prefix ("level: money "), or -1 when none came yet.
inline long LastTraced(const std::string& output, const std::string& prefix) {
    long value = -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            value = std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return value;
}

// How far two pixels (0xRRGGBB) are apart, the largest difference of a channel.
inline int Difference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

// The player: xdotool on the program's window, each press and release held until the program has seen it
// (a frame of a loaded machine may take longer than a quick press), so that nothing is lost or doubled.
class cPlayer {
public:
    cPlayer(cTrace& trace, std::string display, unsigned long window)
        : m_trace(trace), m_xdotool("DISPLAY=" + display + " xdotool "), m_window(std::to_string(window)),
          m_display(std::move(display)), m_windowId(window) {}

    // Reads the window's size once it is drawn; the interface screen fills it.
    void SetWindowSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

    // The window pixel of a point of the interface screen, which keeps its shape in the window (bars beside
    // or above and below it where the window's shape differs).
    void ToPixel(const sPoint& point, int& x, int& y) const {
        float width = static_cast<float>(m_width), height = static_cast<float>(m_height);
        float left = 0.0f, top = 0.0f;
        if (width * kScreenHeight > height * kScreenWidth) {
            width = height * kScreenWidth / kScreenHeight;
            left = (static_cast<float>(m_width) - width) / 2.0f;
        } else {
            height = width * kScreenHeight / kScreenWidth;
            top = (static_cast<float>(m_height) - height) / 2.0f;
        }
        x = static_cast<int>(std::lround(left + point.x * width / kScreenWidth));
        y = static_cast<int>(std::lround(top + (kScreenHeight - point.y) * height / kScreenHeight));
    }

    bool Click(const sPoint& point) {
        int x = 0, y = 0;
        ToPixel(point, x, y);
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        test::Shell(m_xdotool + "mousemove --window " + m_window + " " + at);
        test::Shell(m_xdotool + "mousedown 1");
        const bool down = m_trace.Wait("input: button 0 down at " + at);
        test::Shell(m_xdotool + "mouseup 1");
        return down && m_trace.Wait("input: button 0 up at " + at);
    }

    // The pointer to the point, without a click, until the program has drawn a frame with it there (at once
    // when its last traced pointer line already says so): what follows the pointer has followed it.
    bool MoveTo(const sPoint& point) {
        int x = 0, y = 0;
        ToPixel(point, x, y);
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        test::Shell(m_xdotool + "mousemove --window " + m_window + " " + at);
        const std::string drawn = "input: pointer at " + at + " drawn";
        return m_trace.Last("input: pointer at ") == drawn || m_trace.Wait(drawn);
    }
    // Presses or releases a button where the pointer is (xdotool's 1 left, 3 right), until the program has
    // seen it there.
    bool Button(int xButton, bool down, const sPoint& point) {
        int x = 0, y = 0;
        ToPixel(point, x, y);
        const int seen = xButton == 1 ? 0 : (xButton == 3 ? 1 : 2);
        test::Shell(m_xdotool + (down ? "mousedown " : "mouseup ") + std::to_string(xButton));
        return m_trace.Wait("input: button " + std::to_string(seen) + (down ? " down" : " up") + " at " +
                            std::to_string(x) + " " + std::to_string(y));
    }

    // Types capital and small letters. The keyboard goes to the focused window: without a window manager the
    // player gives it the focus, until the program sees the first key.
    bool Type(const std::string& text) {
        for (char c : text) {
            const bool capital = c >= 'A' && c <= 'Z';
            const char letter = capital ? static_cast<char>(c - 'A' + 'a') : c;
            const int code = KeyCodeOf(letter);
            if (code < 0)
                return false;
            if (capital && !Press("Shift_L", "input: key 0x2a down"))
                return false;
            if (!Press(std::string(1, letter), "input: text " + std::string(1, c)))
                return false;
            if (!Release(std::string(1, letter), "input: key " + Hex(code) + " up"))
                return false;
            if (capital && !Release("Shift_L", "input: key 0x2a up"))
                return false;
        }
        return true;
    }

    // Presses and lets go a key that is no letter (xdotool's name, the key code the program traces).
    bool Key(const std::string& key, int code) {
        return Press(key, "input: key " + Hex(code) + " down") && Release(key, "input: key " + Hex(code) + " up");
    }

    // The window's title as the X server has it.
    std::string Title() const {
        std::string title = test::Shell(m_xdotool + "getwindowname " + m_window);
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
            title.pop_back();
        return title;
    }

    bool Grab(sScreenshot& shot, std::string& error) const {
        return GrabWindow(m_display, m_windowId, shot, error);
    }

private:
    bool Press(const std::string& key, const std::string& seen) {
        if (m_focused) {
            test::Shell(m_xdotool + "keydown " + key);
            return m_trace.Wait(seen);
        }
        // Until the focus has arrived a press may go nowhere: it is let go and tried again. Only the first
        // key does this, a shift key or a letter whose loss is harmless.
        for (int attempt = 0; attempt < 10 && !m_focused; ++attempt) {
            test::Shell(m_xdotool + "windowfocus --sync " + m_window);
            test::Shell(m_xdotool + "keydown " + key);
            m_focused = m_trace.Wait(seen, 10s);
            if (!m_focused)
                test::Shell(m_xdotool + "keyup " + key);
        }
        return m_focused;
    }
    bool Release(const std::string& key, const std::string& seen) {
        test::Shell(m_xdotool + "keyup " + key);
        return m_trace.Wait(seen);
    }

    cTrace& m_trace;
    std::string m_xdotool;
    std::string m_window;
    std::string m_display;
    unsigned long m_windowId;
    int m_width = static_cast<int>(kScreenWidth);
    int m_height = static_cast<int>(kScreenHeight);
    bool m_focused = false;
};

// How many pixels within the radius of a point of the interface screen differ between two screenshots of
// one size; -1 when their sizes differ.
inline int ChangedAround(const sScreenshot& before, const sScreenshot& after, const cPlayer& player,
                         const sPoint& point, int radius) {
    if (before.width != after.width || before.height != after.height)
        return -1;
    int x0 = 0, y0 = 0;
    player.ToPixel(point, x0, y0);
    int changed = 0;
    for (int y = y0 - radius; y <= y0 + radius; ++y)
        for (int x = x0 - radius; x <= x0 + radius; ++x) {
            if (x < 0 || y < 0 || x >= after.width || y >= after.height)
                continue;
            const size_t at = size_t(y) * size_t(after.width) + size_t(x);
            changed += before.rgb[at] != after.rgb[at];
        }
    return changed;
}

// The screenshot's pixel at a point of the interface screen (0xRRGGBB), 0 off the picture.
inline uint32_t PixelAt(const sScreenshot& shot, const cPlayer& player, const sPoint& point) {
    int x = 0, y = 0;
    player.ToPixel(point, x, y);
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return 0;
    return shot.rgb[size_t(y) * size_t(shot.width) + size_t(x)];
}

// Where a player clicks: an object of a scene file, by its path from the scene's name.
struct sTarget {
    const char* file;
    const char* path;
};

// The screen points of the targets, from the scene files in the folder; false with the reason in `error`.
inline bool ScreenPointsOf(const std::string& scenes, const std::map<std::string, sTarget>& targets,
                           std::map<std::string, sPoint>& at, std::string& error) {
    for (const auto& target : targets)
        if (!ScreenPointOf(scenes + target.second.file + ".resource", target.second.path, at[target.first],
                           error))
            return false;
    return true;
}

// The bundled scenes' folder, where the display tests find the points they click.
inline std::string BundledScenes() {
    return std::string(std::getenv("ZT_SOURCE_DIR")) + "/content/data/scenes/";
}

// A test's own targets with those of a new player's way into Palm Cove: the name question's OK, the welcome
// document's OK, Palm Cove on the map and the level goals' OK.
inline std::map<std::string, sTarget> NewPlayerTargets(std::map<std::string, sTarget> own) {
    own.insert({{"name_ok", {"messages", "edit_box/window_profile_small_q/ok"}},
                {"welcome_ok", {"story", "document_welcome/back/ok"}},
                {"location1", {"between", "map/zoom_parent/zoom_parent_scale/location1"}},
                {"goals_ok", {"level_goals", "window_goals/window_goal/ok"}}});
    return own;
}

// Clicks at the point until the line comes (each click waits `wait` for it), at most `attempts` times.
inline bool ClickUntil(cPlayer& player, cTrace& trace, const sPoint& point, const std::string& line,
                       int attempts, std::chrono::milliseconds wait) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!player.Click(point))
            return false;
        if (trace.Came(line, wait))
            return true;
    }
    return false;
}

// The goals window a level opens with, closed with its OK once it stands: a click while it is still coming
// in misses the button on a loaded machine. Then waits for the level's frames to show it gone.
inline bool CloseFirstGoals(cPlayer& player, cTrace& trace, const sPoint& ok) {
    using namespace std::chrono_literals;
    if (!trace.Ever("screen: goals working drawn", test::kChildDeadline))
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!player.Click(ok))
            return false;
        if (trace.Ever("screen: goals disappearing", 3s))
            return trace.Ever("screen: goals closed drawn", test::kChildDeadline);
    }
    return false;
}

// The debug key F8 marks the running level's tasks done (the level takes no input until its objects have
// fallen into place, so it is pressed again until the results come); then waits for the results to stand.
inline bool EndLevelWithF8(cPlayer& player, cTrace& trace) {
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!player.Key("F8", 0x42))
            return false;
        if (trace.Came("screen: level_complete appearing", 3s))
            return trace.Wait("screen: level_complete working drawn", 20s);
    }
    return false;
}

// A new player's way from a first start in a window to the main menu: the logos clicked away until the name
// question stands (on a loaded machine a logo may also leave by itself), the name typed and confirmed, the
// welcome story clicked through and its document closed. False at the first step that does not come.
inline bool FirstStartToMainMenu(cPlayer& player, cTrace& trace, const std::string& name, const sPoint& nameOk,
                                 const sPoint& documentOk) {
    return trace.Wait("screen: portal_logo working drawn") &&
           ClickUntil(player, trace, kQuietCorner, "screen: Edit Box working drawn", 60, 3s) &&
           player.Type(name) && player.Click(nameOk) && trace.Wait("screen: dialog_welcome working drawn") &&
           ClickUntil(player, trace, kQuietCorner, "screen: dialog_welcome disappearing", 40, 3s) &&
           trace.Wait("screen: document_welcome working drawn") && player.Click(documentOk) &&
           trace.Wait("screen: document_welcome closed drawn");
}

// The same, with the name question's OK and the welcome document's OK found in the bundled scenes.
inline bool FirstStartToMainMenu(cPlayer& player, cTrace& trace, const std::string& name) {
    std::map<std::string, sPoint> at;
    std::string error;
    const std::map<std::string, sTarget> targets = NewPlayerTargets({});
    return ScreenPointsOf(BundledScenes(), targets, at, error) &&
           FirstStartToMainMenu(player, trace, name, at["name_ok"], at["welcome_ok"]);
}

// A returning player's way from the start to the main menu (test::StartBundledGameAs): the logos clicked away
// until the menu stands. False when it does not come.
inline bool StartToMainMenu(cPlayer& player, cTrace& trace) {
    return trace.Wait("screen: portal_logo working drawn") &&
           ClickUntil(player, trace, kQuietCorner, "screen: Main Menu working drawn", 60, 3s);
}

// A returning player's way from the start to the level map taking clicks: the logos, then the menu's "start".
inline bool StartToTheMap(cPlayer& player, cTrace& trace) {
    sPoint start;
    std::string error;
    return ScreenPointOf(BundledScenes() + "mainmenu.resource", "mainmenu/main_menu_back/start", start, error) &&
           StartToMainMenu(player, trace) && player.Click(start) && trace.Wait("screen: map working drawn");
}

// The story's first errands on the level map, for a player who only needs them done: the shell on the beach
// opens the hidden-object game, won by clicking its three things; a few seconds later Tom's boat opens the card
// game, won by turning its pairs. Ends with Tom's thanks up and the map taking clicks again. Where to click
// comes from the scene files in `scenes`; false at the first step that does not come.
inline bool PlayFirstErrands(cPlayer& player, cTrace& trace, const std::string& scenes) {
    std::map<std::string, sPoint> at;
    std::string error;
    const std::vector<std::string> cards = {"card_11", "card_22", "card_13", "card_21",
                                            "card_12", "card_14", "card_23", "card_24"};
    std::map<std::string, sTarget> targets = {{"shell", {"between", "map/zoom_parent/zoom_parent_scale/story_shell"}},
                                              {"boat", {"between", "map/zoom_parent/zoom_parent_scale/story_boat"}},
                                              {"find_shell", {"minigames", "ispy_beach/back/shell"}},
                                              {"find_star", {"minigames", "ispy_beach/back/star"}},
                                              {"find_bottle", {"minigames", "ispy_beach/back/bottle"}}};
    std::vector<std::string> cardPaths;
    for (const std::string& card : cards)
        cardPaths.push_back("cards_shells/" + card);
    for (size_t i = 0; i < cards.size(); ++i)
        targets[cards[i]] = sTarget{"minigames", cardPaths[i].c_str()};
    if (!ScreenPointsOf(scenes, targets, at, error))
        return false;
    if (!trace.Wait("screen: bubble_message_r working drawn") ||
        !ClickUntil(player, trace, at["shell"], "screen: ispy_beach appearing", 40, 3s) ||
        !trace.Wait("screen: ispy_beach working drawn"))
        return false;
    // Each thing flies into its slot before the next is taken.
    int found = 0;
    for (const char* thing : {"find_shell", "find_star", "find_bottle"})
        if (!player.Click(at[thing]) || !trace.Wait("ispy: " + std::to_string(++found) + " in place"))
            return false;
    if (!trace.Wait("screen: ispy_beach closed") || !trace.Wait("screen: bubble_tom_r working drawn") ||
        !ClickUntil(player, trace, at["boat"], "screen: cards_shells appearing", 40, 3s) ||
        !trace.Wait("screen: cards_shells working drawn"))
        return false;
    // Both cards of a pair turn and are compared before the game takes the next click: the pair's going is
    // waited for, however slowly a loaded machine turns them.
    for (size_t i = 0; i < cards.size(); i += 2)
        if (!player.Click(at[cards[i]]) || !player.Click(at[cards[i + 1]]) ||
            !trace.Wait("cards: " + std::to_string(cards.size() - i - 2) + " in play"))
            return false;
    return trace.Wait("screen: cards_shells closed") && trace.Wait("screen: bubble_tom_r working drawn");
}

// From the main menu to the level map taking clicks, for a player who wants neither of the story's first
// games: "start", then each game opened from the map and left by its "skip", and Tom's words after it
// (handed to `shoot` as "cards_skipped" when given) clicked away. False at the first step that does not come.
inline bool ToTheMapSkippingFirstErrands(cPlayer& player, cTrace& trace, const std::string& scenes,
                                         const std::function<void(const std::string&)>& shoot = nullptr) {
    std::map<std::string, sPoint> at;
    std::string error;
    if (!ScreenPointsOf(scenes,
                        {{"start", {"mainmenu", "mainmenu/main_menu_back/start"}},
                         {"shell", {"between", "map/zoom_parent/zoom_parent_scale/story_shell"}},
                         {"boat", {"between", "map/zoom_parent/zoom_parent_scale/story_boat"}},
                         {"ispy_skip", {"minigames", "ispy_beach/back/interface/skip"}},
                         {"cards_skip", {"minigames", "cards_shells/back/interface/skip"}}},
                        at, error))
        return false;
    return player.Click(at["start"]) && trace.Wait("screen: map working drawn") &&
           trace.Wait("screen: bubble_message_r working drawn") &&
           ClickUntil(player, trace, at["shell"], "screen: ispy_beach appearing", 40, 3s) &&
           trace.Wait("screen: ispy_beach working drawn") &&
           ClickUntil(player, trace, at["ispy_skip"], "screen: ispy_beach closed", 10, 3s) &&
           trace.Wait("screen: bubble_tom_r working drawn") &&
           ClickUntil(player, trace, at["boat"], "screen: cards_shells appearing", 40, 3s) &&
           trace.Wait("screen: cards_shells working drawn") &&
           ClickUntil(player, trace, at["cards_skip"], "screen: cards_shells closed", 10, 3s) &&
           (!shoot || (trace.Wait("screen: bubble_tom_r working drawn") && (shoot("cards_skipped"), true))) &&
           ClickUntil(player, trace, kQuietCorner, "screen: bubble_tom_r disappearing", 40, 3s);
}

// A location clicked on the map until it runs, its level and the panel up (in either order), its goals
// closed by their OK and the island taking clicks (a run opens one level): a second click, should the window
// not have taken the first while it came up, lands on the empty island. False at the first step that does
// not come.
inline bool OpenLocationPastItsGoals(cPlayer& player, cTrace& trace, const std::string& location,
                                     const sPoint& onTheMap, const sPoint& goalsOk) {
    if (!ClickUntil(player, trace, onTheMap, "screen: map disappearing", 40, 3s) ||
        !trace.Came("screen: " + location + " working drawn", test::kChildDeadline) ||
        !trace.Wait("screen: game_panel working drawn"))
        return false;
    return CloseFirstGoals(player, trace, goalsOk) && trace.Ever("level: started", test::kChildDeadline);
}

// The same for a location of the bundled map by its name ("location1"), its goals' OK from the bundled scenes.
inline bool OpenLocationPastItsGoals(cPlayer& player, cTrace& trace, const std::string& location) {
    sPoint onTheMap, goalsOk;
    std::string error;
    return ScreenPointOf(BundledScenes() + "between.resource", "map/zoom_parent/zoom_parent_scale/" + location,
                         onTheMap, error) &&
           ScreenPointOf(BundledScenes() + "level_goals.resource", "window_goals/window_goal/ok", goalsOk, error) &&
           OpenLocationPastItsGoals(player, trace, location, onTheMap, goalsOk);
}

// The pointer rested on the point until the named hint popup has come up there and is drawn; false when it
// does not come. Lines of earlier showings do not count.
inline bool Hover(cPlayer& player, cTrace& trace, const sPoint& point, const std::string& popup) {
    trace.Skip();
    return player.MoveTo(point) && trace.Wait("popup: " + popup + " working drawn");
}
// The same for whichever popup comes up there.
inline bool Hover(cPlayer& player, cTrace& trace, const sPoint& point) {
    trace.Skip();
    return player.MoveTo(point) && trace.WaitFor("popup: ", " working drawn");
}

// The main menu's console (F1) takes the cheat word, which switches the debug keys on and retitles the window.
// The menu takes the key once its windows have come in; a loaded machine may still let it miss the first F1
// just after a window closed: then the word went nowhere, and the whole entry is tried again.
inline bool EnterDebugMode(cPlayer& player, cTrace& trace) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!trace.Settled())
            return false;
        trace.Skip();
        if (!player.Key("F1", 0x3b) || !player.Type("pumbleko") || !player.Key("Return", 0x1c))
            return false;
        if (trace.Came("debug: on", 3s))
            return player.Title() == "Cheat mode";
    }
    return false;
}

// Photographs each step once it is drawn and differs from the step before (a frame or two may pass before
// the change shows), keeps the picture in the test output folder and checks that it is drawn. Once a step
// never changed, the program is off the test's path: later steps wait only briefly, so that the test fails
// with its report instead of running out its time.
class cPhotographer {
public:
    explicit cPhotographer(const cPlayer& player) : m_player(player) {}

    void operator()(const std::string& step, double leastDrawn = 0.05) {
        SCOPED_TRACE(step);
        sScreenshot shot;
        std::string why;
        const auto deadline =
            std::chrono::steady_clock::now() + (m_lost ? std::chrono::milliseconds(5000) : test::kChildDeadline);
        bool changed = false;
        do {
            if (!m_player.Grab(shot, why))
                continue;
            changed = DifferentPixels(shot, previous) > 100;
        } while (!changed && std::chrono::steady_clock::now() < deadline);
        SaveScreenshot(shot, CurrentTestName() + "_" + step);
        EXPECT_GT(DrawnShare(shot), leastDrawn) << "the step is drawn";
        EXPECT_TRUE(changed) << "the step shows no change: " << why;
        m_lost = m_lost || !changed;
        previous = shot;
    }

    sScreenshot previous;

private:
    const cPlayer& m_player;
    bool m_lost = false;
};

// The player's close button asks whether to quit; Enter answers yes. True once the program has seen the
// key; false with the reason in `error`.
inline bool CloseWithYes(cTrace& trace, const std::string& display, unsigned long window, std::string& error) {
    if (!RequestClose(display, window, error))
        return false;
    if (!trace.Wait("screen: Message Box (Yes/No ) working")) {
        error = "no question came";
        return false;
    }
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    for (int attempt = 0; attempt < 10; ++attempt) {
        test::Shell(xdotool + "windowfocus --sync " + std::to_string(window));
        test::Shell(xdotool + "keydown Return");
        const bool pressed = trace.Came("input: key 0x1c down", 10s);
        test::Shell(xdotool + "keyup Return");
        if (pressed)
            return true;
    }
    error = "the program did not see Enter";
    return false;
}

// The lines of a program's log that report an error.
inline std::vector<std::string> LoggedErrors(const std::string& logText) {
    std::vector<std::string> errors;
    std::istringstream log(logText);
    for (std::string line; std::getline(log, line);)
        if (line.find("): Error: ") != std::string::npos)
            errors.push_back(line);
    return errors;
}

} // namespace zt_player
