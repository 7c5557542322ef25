#pragma once
// The player of the headless play-through tests: the real run function on the bundled content with an empty
// settings folder, driven only as a player drives it (the pointer moved onto widgets found in the scene as
// they are drawn, clicks and keys), one frame of scripted time at a time. Steps are queued before the run and
// taken between frames; the fixture gives the run its own working and settings folders.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/hotel.h"
#include "game/map_object.h"
#include "game/quest_manager.h"
#include "game/run_game.h"
#include "game/tourist.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/profile_manager.h"
#include "source/random.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/game_window.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/main_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"
#include "source/windows/profile_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/support/profile_names.h"
#include "tests/support/temp_folder.h"

namespace play {


using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;
using test::CurrentProfileName;
using test::ProfileNames;

// Shown on the screen: the object and every parent visible.
inline bool OnScreen(cGameObject* object) {
    return object && object->properties.visibleInTree;
}

// About a thirtieth of a second of game time per frame: 17/512 s, a binary fraction. The main loop turns each
// clock step into a float and carries the rounding rest into the next frame; a step of a thirtieth leaves a
// rest that cycles with the frame count since the start, so a run whose loading took a frame more would
// step a few ulps differently ever after (and a timer could end a frame apart). This step is exact.
constexpr int64_t kFrameTicks = platform::headless::kFrequency / 512 * 17;
static_assert(kFrameTicks * 512 == platform::headless::kFrequency * 17, "a frame of exactly 17/512 s");
static_assert(kFrameTicks * 3 * 10 < platform::headless::kFrequency, "a long frame stays under the loop's cap");
// Frames in a second of game time, for the steps' deadlines and waits.
constexpr float kFramesPerSecond = 512.0f / 17.0f;
// A step that waits on the windows gives up after a minute of game time; one that waits on the loading
// thread, which works in real time, after minutes of it (a loaded machine under the sanitizers).
constexpr int kStepFrames = 30 * 60;
constexpr auto kStepDeadline = std::chrono::minutes(3);

// The key of a US keyboard that types the character (lower-case letters, digits and space).
inline uint8_t KeyOf(char c) {
    static const std::pair<uint8_t, const char*> rows[] = {
        {0x02, "1234567890"}, {0x10, "qwertyuiop"}, {0x1e, "asdfghjkl"}, {0x2c, "zxcvbnm"}};
    for (const auto& row : rows)
        for (const char* key = row.second; *key; ++key)
            if (*key == c)
                return static_cast<uint8_t>(row.first + (key - row.second));
    return c == ' ' ? platform::kKeySpace : 0;
}

// The camera a scene object is drawn through: its nearest camera object above it.
inline const cCamera* CameraOf(const cGameObject* object) {
    for (const cGameObject* up = object; up; up = up->GetParent())
        if (const auto* camera = dynamic_cast<const cCameraObject*>(up))
            return &camera->camera;
    return nullptr;
}

// Where a world point shows in the back buffer, in pixels from its top left.
inline bool ToScreen(const cCamera& camera, const cVector3d& world, int32_t& x, int32_t& y) {
    const sViewport& viewport = cGraphics::s_viewport;
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    cVector3d clip;
    cVector3d::TransformCoord(clip, world, camera.GetView() * camera.GetProjection());
    if (!std::isfinite(clip.x) || !std::isfinite(clip.y))
        return false;
    x = static_cast<int32_t>(std::lround(viewport.x + (clip.x + 1.0f) * 0.5f * viewport.width));
    y = static_cast<int32_t>(std::lround(viewport.y + (1.0f - clip.y) * 0.5f * viewport.height));
    return true;
}

// The windows below the scene camera, in their order, with their states and flags.
inline std::string DescribeScreens() {
    static const char* const kStates[] = {"hidden", "appearing", "working", "disappearing", "closed"};
    if (!cGameObjectManager::Exists())
        return "no scene";
    std::string text = "screens:";
    for (cGameObject* child : cGameObjectManager::Instance()->GetCamera()->GetChildren()) {
        text += "\n  " + child->name;
        if (const auto* window = dynamic_cast<const cGameWindow*>(child)) {
            const int32_t state = window->GetState();
            text += std::string(" ") + (state >= 0 && state <= 4 ? kStates[state] : "?");
        }
        text += child->properties.visible ? " visible" : " hidden";
        text += child->properties.enabled ? "" : " disabled";
    }
    return text;
}

// The player: one step of the scenario per frame. A step is taken again each frame until it says it is
// done; a step still not done after the deadline fails the run, which then ends (the script runs out and
// the loop quits). Steps run between frames on the loop's thread, through the headless idle hook.
class cPlayer {
public:
    using tStep = std::function<bool()>;

    // realTime: the step waits on the loading thread, not on game time.
    void Then(const std::string& what, tStep step, bool realTime = false) {
        m_steps.push_back({what, std::move(step), realTime, kStepFrames});
    }
    // A step that may take up to that many seconds of game time (a level played to its end).
    void ThenWithin(const std::string& what, float seconds, tStep step) {
        m_steps.push_back({what, std::move(step), false, static_cast<int>(std::lround(seconds * kFramesPerSecond))});
    }
    // The same in frames three times as long (51/512 s, still exact and under the loop's 0.1 s cap): for
    // waits where nothing needs a finer step, such as a research running on the map. With drawEvery n > 1
    // only every nth of its frames is drawn: the game runs through the others without drawing them, as
    // through frames nobody sees (for long play whose pictures nothing looks at).
    void ThenWithinLongFrames(const std::string& what, float seconds, tStep step, int drawEvery = 1) {
        m_steps.push_back({what, std::move(step), false,
                           static_cast<int>(std::lround(seconds * kFramesPerSecond / 3.0f)), kFrameTicks * 3,
                           drawEvery});
    }
    // Runs before the step in every frame from now on (a watch over the whole run).
    void EveryFrame(std::function<void()> watch) {
        Do("starting a watch", [this, watch] { m_watches.push_back(watch); });
    }
    void Do(const std::string& what, std::function<void()> action) {
        Then(what, [action] {
            action();
            return true;
        });
    }
    void Fail(const std::string& why) {
        if (!m_failed)
            ADD_FAILURE() << "while " << m_current << ": " << why << "\n" << DescribeScreens();
        m_failed = true;
    }
    bool Finished() const { return m_steps.empty() && !m_failed; }
    size_t Left() const { return m_steps.size(); }
    int Frames() const { return m_frames; }
    // Each step taken, with the frame it was done in: two runs of one script part where these first differ.
    const std::vector<std::pair<std::string, int>>& Trace() const { return m_trace; }
    int DeviceResets() const { return m_resets; }

    // Before the run: the first turn of the loop comes with this item.
    void Start() {
        platform::headless::SetIdleHook([this] { OnIdle(); });
        platform::headless::PushIdle(kFrameTicks);
    }

    // The pointer onto the object (found by `find` when the step runs), then the left button down until the
    // game has seen it. The object must be under the pointer, as the game's pick ray finds it.
    void Press(const std::string& what, std::function<cGameObject*()> find) {
        auto target = std::make_shared<cGameObject*>(nullptr);
        Then("pointing at " + what, [this, what, find, target] {
            *target = find();
            if (!*target)
                return false;
            int32_t x = 0, y = 0;
            if (!PointOf(**target, x, y)) {
                Fail(what + " has no place on the screen");
                return false;
            }
            platform::headless::SetCursorPosition(x, y);
            m_pointed = {x, y};
            return true;
        });
        Then("pressing on " + what, [this, what, target] {
            // The pick ray of the frame that saw the pointer move.
            if (!(*target)->HitTestTree()) {
                Fail("the pointer at " + std::to_string(m_pointed.first) + " " + std::to_string(m_pointed.second) +
                     " is not over " + what);
                return false;
            }
            platform::headless::SetMouseButton(0, true);
            return true;
        });
        Then("holding the button on " + what, [] { return MouseDown(); });
    }
    // The pointer onto a point of the screen found when the step runs (false: not there yet), then the left
    // button pressed and released there, each until the game has seen it.
    void ClickPoint(const std::string& what, std::function<bool(int32_t&, int32_t&)> where) {
        Then("pointing at " + what, [this, where] {
            int32_t x = 0, y = 0;
            if (!where(x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            m_pointed = {x, y};
            return true;
        });
        Do("pressing on " + what, [] { platform::headless::SetMouseButton(0, true); });
        Then("holding the button on " + what, [] { return MouseDown(); });
        Release(what);
    }
    // The left button up, until the game has seen it.
    void Release(const std::string& what) {
        Do("releasing the button on " + what, [] { platform::headless::SetMouseButton(0, false); });
        Then("letting " + what + " see the release", [] { return !MouseDown(); });
    }
    void Click(const std::string& what, std::function<cGameObject*()> find) {
        Press(what, std::move(find));
        Release(what);
    }
    // Clicks at a point of the screen, down for three frames and up for three, until `done`.
    void ClickUntil(const std::string& what, int32_t x, int32_t y, std::function<bool()> done,
                    bool realTime = false) {
        auto frame = std::make_shared<int>(0);
        Then(what, [x, y, done, frame] {
            if (done()) {
                platform::headless::SetMouseButton(0, false);
                return true;
            }
            platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, (*frame)++ % 6 < 3);
            return false;
        }, realTime);
    }
    // Clicks on the object found when each frame runs (down for three frames, up for three) until `done`.
    void ClickObjectUntil(const std::string& what, std::function<cGameObject*()> find, std::function<bool()> done) {
        auto frame = std::make_shared<int>(0);
        Then(what, [find, done, frame] {
            if (done()) {
                platform::headless::SetMouseButton(0, false);
                return true;
            }
            cGameObject* target = find();
            int32_t x = 0, y = 0;
            if (!target || !PointOf(*target, x, y)) {
                ++*frame;
                return false;
            }
            platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, (*frame)++ % 6 >= 3);
            return false;
        });
    }
    // Drags the knob of a slider as a player does: the pointer moves a pixel a frame while the button is
    // held, until the slider shows the value.
    void Drag(const std::string& what, std::function<cGameObject*()> slider, int value) {
        Press(what + "'s knob", [slider] {
            cGameObject* bar = slider();
            return bar ? bar->node->FindChild("knob") : nullptr;
        });
        auto x = std::make_shared<int32_t>(-1);
        Then("dragging " + what + " to " + std::to_string(value), [this, slider, value, x] {
            if (*x < 0)
                *x = m_pointed.first;
            const int shown = std::stoi(slider()->properties.GetProperty("cur"));
            if (shown == value)
                return true;
            *x += shown < value ? 1 : -1;
            platform::headless::SetCursorPosition(*x, m_pointed.second);
            return false;
        });
        Release(what + "'s knob");
    }
    // Each character pressed and released in frames of their own.
    void Type(const std::string& text) {
        for (char c : text) {
            const uint8_t key = KeyOf(c);
            Key(std::string("typing ") + c, key);
        }
    }
    void Key(const std::string& what, uint8_t key) {
        Do(what, [key] { platform::headless::SetKey(key, true); });
        Do(what + " (up)", [key] { platform::headless::SetKey(key, false); });
    }
    // Frames of game time pass.
    void Wait(const std::string& what, float seconds) {
        auto left = std::make_shared<int>(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
        Then(what, [left] { return --*left <= 0; });
    }

private:
    struct sStep {
        std::string what;
        tStep step;
        bool realTime;
        int frames;
        int64_t ticks = kFrameTicks; // the length of its frames
        int drawEvery = 1;           // of its frames only every nth is drawn
    };

public:
    static bool MouseDown() {
        const cInputManager* input = cInputManager::Peek();
        return input && input->GetState(kSlotMouse).current[0] != 0;
    }

    // The middle of the object's own box, or of the first box in its subtree, as drawn.
    static bool PointOf(cGameObject& object, int32_t& x, int32_t& y) {
        const cCamera* camera = CameraOf(&object);
        std::vector<cGameObject*> walk{&object};
        for (size_t i = 0; i < walk.size(); ++i) {
            cGameObject* at = walk[i];
            const cBoundingBox& box = at->transform.localBounds;
            if (!box.IsEmpty()) {
                cVector3d world;
                cVector3d::TransformCoord(world, (box.min + box.max) * 0.5f, at->transform.world);
                return camera && ToScreen(*camera, world, x, y);
            }
            for (cGameObject* child : at->GetChildren())
                walk.push_back(child);
        }
        return false;
    }

private:
    void OnIdle() {
        ++m_frames;
        // The recording device keeps every draw: only the resets are counted.
        for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
            m_resets += record.call == platform::headless::eGpuCall::Reset;
        platform::headless::ClearGpuRecords();
        if (m_failed || m_steps.empty())
            return; // the script runs out: the loop quits
        for (const std::function<void()>& watch : m_watches)
            watch();
        sStep& step = m_steps.front();
        if (m_current != step.what) {
            m_current = step.what;
            m_started = Clock::now();
            m_stepFrames = 0;
        }
        bool waiting = false; // on the loading thread
        if (step.step()) {
            m_trace.emplace_back(step.what, m_frames);
            m_steps.pop_front();
            m_current.clear();
        } else if (step.realTime ? Clock::now() - m_started > kStepDeadline : ++m_stepFrames > step.frames) {
            Fail(step.realTime ? "still not done after minutes" : "still not done in its time of game time");
        } else {
            waiting = step.realTime;
        }
        if (m_failed)
            return;
        // The loading thread needs the processor more than frames that only wait for it; the frames of
        // scripted time wait on nothing, and a yield in each of them gave the processor away for nothing.
        if (waiting)
            std::this_thread::yield();
        const sStep* next = m_steps.empty() ? nullptr : &m_steps.front();
        platform::headless::PushIdle(next ? next->ticks : kFrameTicks,
                                     !next || m_frames % next->drawEvery == 0);
    }

    std::deque<sStep> m_steps;
    std::vector<std::pair<std::string, int>> m_trace;
    std::vector<std::function<void()>> m_watches;
    std::string m_current;
    Clock::time_point m_started;
    bool m_failed = false;
    int m_frames = 0;
    int m_stepFrames = 0;
    int m_resets = 0;
    std::pair<int32_t, int32_t> m_pointed;
};

inline cGame* Game() {
    return cGame::GetCurrent();
}
inline cMainMenuScreen* Menu() {
    cGame* game = Game();
    return game ? game->mainMenu.load() : nullptr;
}
inline bool Working(const cGameWindow* window) {
    return window && window->GetState() == cGameWindow::kWorking;
}
inline bool Gone(const cGameWindow* window) {
    return window && !window->IsUp() && !window->properties.visible;
}
// The main menu, and the options and players windows it opens, while they take clicks; else null.
inline cGameObject* WorkingMenu() {
    return Working(Menu()) ? Menu() : nullptr;
}
inline cGameObject* WorkingOptions() {
    cGameWindow* shown = Menu() ? Menu()->optionsWindow : nullptr;
    return Working(shown) ? shown : nullptr;
}
inline cGameObject* WorkingPlayers() {
    cGameWindow* shown = Menu() ? Menu()->profileWindow : nullptr;
    return Working(shown) ? shown : nullptr;
}
// A child of the window by its path, or null.
inline cGameObject* Child(cGameObject* window, const std::string& path) {
    return window ? window->node->FindChildByPath(path) : nullptr;
}
// The first object of that name below the object, nearest first, or null.
inline cGameObject* Descendant(cGameObject* object, const std::string& name) {
    std::vector<cGameObject*> walk;
    if (object)
        walk.push_back(object);
    for (size_t i = 0; i < walk.size(); ++i)
        for (cGameObject* child : walk[i]->GetChildren()) {
            if (child->name == name)
                return child;
            walk.push_back(child);
        }
    return nullptr;
}
inline std::string TextOf(cGameObject* window, const std::string& path) {
    cGameObject* child = Child(window, path);
    return child ? child->properties.GetProperty("text") : "<no " + path + ">";
}
inline std::string Text(const char* key) {
    return WideToUtf8(cTextManager::Instance()->GetText(key));
}
inline std::string Setting(const char* key) {
    return cConfig::Instance()->GetValue(key);
}

// The newest window below the scene camera by that name, or null.
inline cGameWindow* Screen(const std::string& name) {
    if (!cGameObjectManager::Exists())
        return nullptr;
    const std::vector<cGameObject*>& windows = cGameObjectManager::Instance()->GetCamera()->GetChildren();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if ((*window)->name == name)
            return dynamic_cast<cGameWindow*>(*window);
    return nullptr;
}

// A box that is up and taking answers.
template <class Box> inline Box* Answering(Box* box) {
    return Working(box) && box->IsBusy() ? box : nullptr;
}
inline std::function<cGameObject*()> In(std::function<cGameObject*()> window, const std::string& path) {
    return [window, path] { return Child(window(), path); };
}
// The Ok box while it is up showing the text of that key as its title, or null.
inline cGameObject* OkBoxTitled(const char* titleKey) {
    cMessageBox* box = Answering(GetMessageBoxOk());
    if (!box || TextOf(box, "window_profile_small/text_title") != Text(titleKey))
        return nullptr;
    return box;
}

class cBundledGameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(m_oldFolder, sizeof m_oldFolder), nullptr);
        const char* home = std::getenv("XDG_DATA_HOME");
        m_oldHome = home ? home : "";
        m_hadHome = home != nullptr;
        PrepareRun(m_root.Path());
    }
    // A run of its own in the folder (made when missing): a working folder "work" with the bundled groups as
    // they are (the log goes there), settings under "data_home", a fresh headless platform and player.
    void PrepareRun(const std::string& folder) {
        const char* sources = std::getenv("ZT_SOURCE_DIR");
        ASSERT_NE(sources, nullptr) << "ZT_SOURCE_DIR names the source tree";
        mkdir(folder.c_str(), 0700);
        m_work = folder + "/work";
        m_settings = folder + "/data_home/Kestrow/zt";
        // A folder a run before left is taken as it is.
        ASSERT_TRUE(mkdir(m_work.c_str(), 0700) == 0 || errno == EEXIST);
        for (const char* group : {"data", "localization", "splash"})
            ASSERT_TRUE(symlink((std::string(sources) + "/content/" + group).c_str(),
                                (m_work + "/" + group).c_str()) == 0 ||
                        errno == EEXIST);
        setenv("XDG_DATA_HOME", (folder + "/data_home").c_str(), 1);
        ASSERT_EQ(chdir(m_work.c_str()), 0);
        platform::SetBackendForTests(platform::eBackend::Headless);
        ResetPlatform();
        // A desktop large enough for a window of the game.
        platform::headless::SetScreenSize(1920, 1080);
        // The frames a click takes to be seen do not hang on the mouse thread's timing.
        platform::headless::SetMouseThreadWakeups(false);
        player = cPlayer();
    }
    void TearDown() override {
        ResetPlatform();
        // ZT_PROFILE_DUMP=<folder> keeps the profiles each play-through wrote, one folder per test, so that
        // two builds can be compared byte for byte: a change that should not alter play must leave them
        // equal.
        if (const char* dump = std::getenv("ZT_PROFILE_DUMP")) {
            const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
            const std::string to = std::string(dump) + "/" + info->test_suite_name() + "." + info->name();
            std::system(
                ("mkdir -p '" + to + "' && cp '" + m_settings + "'/* '" + to + "'/ 2>/dev/null").c_str());
        }
        if (m_hadHome)
            setenv("XDG_DATA_HOME", m_oldHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (*m_oldFolder) {
            EXPECT_EQ(chdir(m_oldFolder), 0);
        }
    }

    // A new player is welcomed by the story: a dialog, clicked through line by line, then a document
    // closed with its ok.
    void ReadTheWelcome() {
        player.Then("waiting for the welcome", [] { return Working(Screen("dialog_welcome")); });
        player.ClickUntil("clicking through the welcome dialog", 900, 700, [] {
            const cGameWindow* dialog = Screen("dialog_welcome");
            return !dialog || !dialog->IsUp();
        });
        const auto document = [] {
            cGameWindow* shown = Screen("document_welcome");
            return static_cast<cGameObject*>(Working(shown) ? shown : nullptr);
        };
        player.Then("waiting for the welcome document", [document] { return document() != nullptr; });
        player.Click("the document's ok", In(document, "back/ok"));
        player.Then("waiting for the document to go", [] {
            return !Screen("document_welcome") || !Screen("document_welcome")->IsUp();
        });
    }

    // The queued steps run: the program ends well with every step taken, the singletons go and the log holds
    // no error line. True when every step was taken.
    bool RunToTheEnd() {
        EXPECT_EQ(Run(), 0);
        const bool finished = player.Finished();
        EXPECT_TRUE(finished) << "frames: " << player.Frames() << ", steps left: " << player.Left();
        SingletoneBase::DestroyAll();
        ExpectNoErrorsLogged();
        return finished;
    }

    // The run's log holds no error line.
    void ExpectNoErrorsLogged() {
        std::istringstream lines(cTempFolder::ReadFile(m_work + "/zt_0.txt"));
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.find("): Error: "), std::string::npos) << line;
    }

    // What the next start finds: the settings and profiles read back as a new start reads them; the
    // current player's state, or null.
    const cGameState* ReadBackProfile() {
        cConfig* config = cConfig::Create();
        config->SetValue("short_name", "zt");
        config->Load();
        cProfileManager::Create()->Init(&CreateGameState, nullptr, 8);
        return cGameState::GetCurrent();
    }

    int Run() {
        player.Start();
        sStartupInfo info;
        return RunGame(info);
    }

    cPlayer player;
    cTempFolder m_root;
    std::string m_work;
    std::string m_settings;

private:
    // No game left, and the headless platform as new.
    void ResetPlatform() {
        platform::headless::SetIdleHook(nullptr);
        if (SingletoneBase::GetCreationOrder().size())
            SingletoneBase::DestroyAll();
        platform::headless::Reset();
        platform::headless::ResetGpu();
        platform::headless::ResetAudio();
    }

    char m_oldFolder[4096] = {};
    std::string m_oldHome;
    bool m_hadHome = false;
};

// ---- Playing the levels ----

// The seed every play-through fixes once the loading is over.
constexpr uint32_t kSeed = 20261215;

inline cGameLevel* Level() {
    return Game() ? Game()->level : nullptr;
}
inline cGamePanel* Panel() {
    return Game() ? Game()->gamePanel.load() : nullptr;
}
inline cLevelMap* Map() {
    return Game() ? Game()->levelMap.load() : nullptr;
}
inline cResultsWindow* Results() {
    return Game() ? Game()->resultsWindow.load() : nullptr;
}
inline cResearchLab* Lab() {
    return Game() ? Game()->researchLab.load() : nullptr;
}
inline cGlobalPanel* GlobalPanel() {
    return Game() ? Game()->globalPanel.load() : nullptr;
}
// A location's pin on the map.
inline cGameObject* MapPin(const std::string& location) {
    return Child(Map(), "zoom_parent/zoom_parent_scale/" + location);
}
// The level is up and taking the player's input.
inline bool Playing() {
    cGameLevel* level = Level();
    return level && Working(level) && level->started && Panel() && !Panel()->goals.windowOpen;
}

// Where the middle of a cell of the running level shows on the screen.
inline bool CellOnScreen(int column, int row, int32_t& x, int32_t& y) {
    cGameLevel* level = Level();
    if (!level)
        return false;
    const cCamera* camera = CameraOf(level);
    if (!camera && cGameObjectManager::Exists())
        camera = &cGameObjectManager::Instance()->GetCamera()->camera;
    sCellRect cell;
    cell.x0 = column;
    cell.y0 = row;
    cell.x1 = column + 1;
    cell.y1 = row + 1;
    return camera && ToScreen(*camera, level->grid.GetRectBox(cell).GetCenter(), x, y);
}

// The player's building standing on the cell, or null.
inline cBuilding* BuildingAt(int column, int row) {
    cGameLevel* level = Level();
    if (!level)
        return nullptr;
    for (cMapObject* object : level->grid.GetObjects()) {
        const sCellRect& at = object->footprint;
        if (column >= at.x0 && column < at.x1 && row >= at.y0 && row < at.y1)
            return dynamic_cast<cBuilding*>(object);
    }
    return nullptr;
}

inline int Materials() {
    return cGameState::GetCurrent() ? cGameState::GetCurrent()->materials : 0;
}
inline int Workers() {
    return cGameState::GetCurrent() ? cGameState::GetCurrent()->workers : 0;
}

// A new building's place: a type on the panel's build pages and the cell under its middle.
struct sSite {
    const char* type;
    int column;
    int row;
};

class cPlayThroughTest : public cBundledGameTest {
protected:
    // The panel page that holds a child of that name (a build button, a material or worker offer).
    static int PageOf(const std::string& child) {
        cGamePanel* panel = Panel();
        for (size_t i = 0; panel && i < panel->pages.size(); ++i)
            if (panel->pages[i] && panel->pages[i]->node->FindChild(child))
                return static_cast<int>(i);
        return -1;
    }
    // The page's button clicked until the page shows.
    void OpenPage(const std::string& child) {
        auto page = std::make_shared<int>(-1);
        player.Then("finding the page of " + child, [page, child] { return (*page = PageOf(child)) >= 0; });
        player.Click("the page button of " + child, [page] {
            return Playing() ? Child(Panel(), "button_" + std::to_string(*page)) : nullptr;
        });
        player.Then("waiting for the page of " + child, [page] {
            return Panel()->currentPage == *page && Panel()->pages[*page]->properties.visible;
        });
    }
    cGameObject* PageChild(const std::string& child) {
        const int page = PageOf(child);
        return page >= 0 && Playing() ? Panel()->pages[page]->node->FindChild(child) : nullptr;
    }

    // ---- The steps of a play-through ----

    // The first start: the logos clicked away, a name typed, the story's welcome read.
    void NewPlayer(const std::string& name) {
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        const auto edit = [] { return static_cast<cGameObject*>(Answering(GetEditBoxDialog())); };
        player.Then("waiting for the name question", [edit] { return edit() != nullptr; }, true);
        // From here on the run goes by scripted time only: the frames and the draws of the generator are
        // the same in every run.
        player.Do("fixing the seed", [this] {
            RandomSeedWith(kSeed);
            m_firstFrame = player.Frames();
        });
        player.Type(name);
        player.Then("seeing the name typed", [edit, name] {
            return TextOf(GetEditBoxDialog(), "window_profile_small_q/edit_box") == name;
        });
        player.Click("the name's ok", In(edit, "window_profile_small_q/ok"));
        ReadTheWelcome();
    }

    // A returning player: the logos clicked away until the menu stands, then scripted time only. The income
    // timer runs while a profile is current, so the frames the logos took moved it on; it is fixed with the
    // seed, or two runs would be paid at different frames.
    void ReturnToTheMenu() {
        player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
        player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        player.Do("fixing the seed and the income timer", [] {
            RandomSeedWith(kSeed);
            cGameState::GetCurrent()->incomeTimer = 0;
        });
    }

    void StartGame() {
        player.Click("start", [] { return Working(Menu()) ? Child(Menu(), "main_menu_back/start") : nullptr; });
        player.Then("waiting for the level map", [] { return Working(Map()); });
    }

    // A location of the map, clicked until its level runs; its goals read and closed.
    // A location of the map clicked until done; the story's bubbles may take the first clicks.
    void ClickLocationUntil(const std::string& location, std::function<bool()> done) {
        const std::string path = "zoom_parent/zoom_parent_scale/" + location;
        auto frame = std::make_shared<int>(0);
        player.Then("clicking " + location + " on the map", [path, frame, done] {
            if (done()) {
                platform::headless::SetMouseButton(0, false);
                return true;
            }
            cGameObject* pin = Working(Map()) ? Child(Map(), path) : nullptr;
            int32_t x = 0, y = 0;
            if (pin && cPlayer::PointOf(*pin, x, y))
                platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, pin && (*frame)++ % 6 >= 3);
            return false;
        });
    }

    void OpenLocation(const std::string& location, float goldTime) {
        ClickLocationUntil(location, [location] { return Level() && Level()->name == location; });
        player.Then("waiting for the goals", [] {
            return Level() && Working(Level()) && Panel() && Working(Panel()->goals.window);
        });
        player.Do("reading the goals", [goldTime, location] {
            EXPECT_EQ(Panel()->goals.goldTime, goldTime) << "the level's own medal times";
            ExpectGoalsReadable(location);
        });
        player.Click("the goals' ok", [] {
            return Panel() && Working(Panel()->goals.window) ? Child(Panel()->goals.window, "window_goal/ok")
                                                              : nullptr;
        });
        player.Then("waiting for the level to start", [] { return Playing(); });
    }

    // The goals window as a player reads it: a row for every task the level set, each with its short name,
    // what counts towards it and a count of a need; every text inside the window and clear of its OK.
    static void ExpectGoalsReadable(const std::string& what) {
        cGameObject* window = Panel()->goals.window;
        const cGameState* state = cGameState::GetCurrent();
        ASSERT_TRUE(window && state);
        EXPECT_FALSE(state->tasks.empty()) << what << " sets no tasks";
        EXPECT_LE(state->tasks.size(), 3u) << what << ": a task without a row";
        const auto shown = [](cGameObject* object) { return object && object->properties.visibleInTree; };
        for (size_t i = 0; i < state->tasks.size() && i < 3; ++i) {
            const std::string row = "window_goal/task_" + std::to_string(i + 1);
            std::string name;
            for (cGameObject* icon : Child(window, row + "/goal_icon")->GetChildren())
                if (shown(icon) && Child(icon, "name"))
                    name = Child(icon, "name")->properties.GetProperty("text");
            EXPECT_FALSE(name.empty()) << what << ": " << row << " has no name";
            EXPECT_TRUE(shown(Child(window, row + "/goal_icon/need"))) << what << ": " << row << " has no count";
            EXPECT_NE(TextOf(window, row + "/goal"), "") << what << ": " << row << " says not what counts";
        }
        cGameObject* back = Child(window, "window_goal");
        cGameObject* ok = Child(window, "window_goal/ok");
        ASSERT_TRUE(back && ok);
        const cBoundingBox panel = back->transform.GetWorldBounds();
        const cBoundingBox button = ok->transform.GetWorldBounds();
        std::vector<cGameObject*> walk = {back};
        for (size_t i = 0; i < walk.size(); ++i)
            for (cGameObject* child : walk[i]->GetChildren()) {
                if (child == ok)
                    continue;
                walk.push_back(child);
                if (!shown(child) || child->properties.GetProperty("text").empty())
                    continue;
                const cBoundingBox box = child->transform.GetWorldBounds();
                EXPECT_GE(box.min.x, panel.min.x) << what << ": " << child->name;
                EXPECT_LE(box.max.x, panel.max.x) << what << ": " << child->name;
                EXPECT_LE(box.max.y, panel.max.y) << what << ": " << child->name;
                EXPECT_GT(box.min.y, button.max.y) << what << ": " << child->name << " reaches the OK";
            }
    }

    // A building picked on its build page and put on the cell; done once it stands there.
    void Build(const sSite& site) {
        const std::string type = site.type;
        const std::string what = type + " at " + std::to_string(site.column) + " " + std::to_string(site.row);
        OpenPage(type);
        player.Click("the build button of " + type, [this, type] { return PageChild(type); });
        player.Then("seeing " + type + " picked", [type] {
            return Panel()->placement.chosenType && Panel()->placement.chosenType->name == type;
        });
        const int column = site.column, row = site.row;
        player.Then("moving " + type + " over the cell", [column, row] {
            int32_t x = 0, y = 0;
            if (!CellOnScreen(column, row, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            return true;
        });
        player.Then("seeing the place taken", [what] {
            if (!Level()->placementValid)
                ADD_FAILURE() << what << " cannot be built there";
            return true;
        });
        player.ClickPoint(what, [column, row](int32_t& x, int32_t& y) { return CellOnScreen(column, row, x, y); });
        player.Then("seeing " + what + " placed", [type, column, row] {
            cBuilding* building = BuildingAt(column, row);
            return building && building->name == type;
        });
    }

    // An offer of the material or worker page bought; done once its delivery has come.
    void Buy(const std::string& offer, std::function<int()> counter) {
        auto before = std::make_shared<int>(0);
        OpenPage(offer);
        player.Do("counting before " + offer, [before, counter] { *before = counter(); });
        player.Click(offer, [this, offer] { return PageChild(offer); });
        // The jobs running meanwhile may take some: the delivery is the first rise.
        player.ThenWithin("waiting for the delivery of " + offer, 90.0f, [before, counter] {
            const int now = counter();
            *before = std::min(*before, now);
            return now > *before;
        });
    }

    // The building on the cell clicked (an owned, broken one starts its repair; one on offer shows the buy
    // action).
    void ClickBuilding(const std::string& what, int column, int row) {
        player.ClickPoint(what, [column, row](int32_t& x, int32_t& y) {
            cBuilding* building = Playing() ? BuildingAt(column, row) : nullptr;
            return building && cPlayer::PointOf(*building, x, y);
        });
    }


    // A building on offer, once its sign shows, clicked and bought through the action page's buy button.
    void BuyOffer(const std::string& what, int column, int row) {
        player.ThenWithin("waiting for the offer of " + what, 120.0f, [column, row] {
            cBuilding* building = BuildingAt(column, row);
            return building && !building->owned && building->offerSign && building->offerSign->properties.visible;
        });
        ClickBuilding(what + " on offer", column, row);
        player.Click("the buy button", [] {
            cGameObject* buy = Panel() && Panel()->currentPage == 6 ? Panel()->node->FindChildByPath("page_6/buy/buy")
                                                                     : nullptr;
            return buy && buy->properties.visible && buy->properties.enabled ? buy : nullptr;
        });
        player.Then("seeing " + what + " bought", [column, row] { return BuildingAt(column, row)->owned; });
    }

    // Ada's request answered: the shell beach clicked and the hidden-object game's three things found, each
    // watched into its slot. The picture then closes by itself.
    void FindTheShells() {
        const auto ispy = [] { return Screen("ispy_beach"); };
        player.ClickObjectUntil("clicking the shell beach", [] { return Descendant(Map(), "story_shell"); },
                                [ispy] { return Working(ispy()); });
        for (const char* thing : {"shell", "star", "bottle"}) {
            const std::string name = thing;
            player.Click("the " + name + " in the picture", [ispy, name] {
                cGameObject* found = Working(ispy()) ? Child(ispy(), "back/" + name) : nullptr;
                return found && found->properties.visible ? found : nullptr;
            });
            player.Wait("watching the " + name + " fly into its slot", 1.5f);
        }
    }

    // The story on the map: Ada's shells (the beach clicked, the hidden-object game's three things found),
    // then Tom's card pairs (his boat clicked, the pairs turned as the scene deals them). Done once the
    // story lets go of the map.
    void PlayTheStory() {
        const auto ispy = [] { return Screen("ispy_beach"); };
        // Her request waited out the level and comes back with the map; a click on her asks again too.
        player.ClickObjectUntil("clicking Ada", [] { return Descendant(GlobalPanel(), "ada"); },
                                [] { return cQuestManager::Instance()->IsClickCheckPending(); });
        FindTheShells();
        player.Then("waiting for the picture to close", [ispy] { return !ispy() || !ispy()->IsUp(); });
        const auto cards = [] { return Screen("cards_shells"); };
        player.ClickObjectUntil("clicking Tom's boat", [] { return Descendant(Map(), "story_boat"); },
                         [cards] { return Working(cards()); });
        const char* const pairs[][2] = {
            {"card_11", "card_22"}, {"card_13", "card_21"}, {"card_12", "card_14"}, {"card_23", "card_24"}};
        for (const auto& pair : pairs) {
            for (const char* card : pair) {
                const std::string name = card;
                player.Click("the card " + name, [cards, name] {
                    return Working(cards()) ? Descendant(cards(), name) : nullptr;
                });
            }
            player.Wait("watching the pair go", 1.5f);
        }
        player.Then("waiting for the cards to close", [cards] { return !cards() || !cards()->IsUp(); });
        player.ThenWithin("waiting for the story to let go", 60.0f, [] {
            return Working(Map()) && !cQuestManager::IsStoryInputLocked();
        });
    }

    // The lab opened from the map's research button, the research bought with its button, the lab closed;
    // done once the map is back with the research running.
    void Research(const std::string& name) {
        player.ClickObjectUntil("clicking the research button", [] {
            return Working(Map()) && GlobalPanel() ? Child(GlobalPanel(), "line/bonus/research") : nullptr;
        }, [] { return Lab()->IsUp(); });
        player.Then("waiting for the lab", [] { return Working(Lab()); });
        player.Click("the research " + name, [name] {
            cGameObject* button = Child(Lab(), "back/" + name);
            return button && button->properties.visible && button->properties.enabled ? button : nullptr;
        });
        player.Then("seeing " + name + " researched", [name] {
            const cGameState* state = cGameState::GetCurrent();
            return state->researchRunning && state->researchName == name;
        });
        player.Click("the lab's close", [] { return Working(Lab()) ? Child(Lab(), "back/back") : nullptr; });
        player.Then("waiting for the map after the lab", [] { return Working(Map()) && !Lab()->IsUp(); });
    }
    // On the map until the research is done and the location opens (its pin takes clicks).
    void WaitForLocation(const std::string& location, const std::string& research, float seconds) {
        player.ThenWithinLongFrames("waiting for " + research + " and " + location, seconds, [location, research] {
            const cGameState* state = cGameState::GetCurrent();
            const auto learned = state->technologies.find(research);
            cGameObject* pin = MapPin(location);
            return learned != state->technologies.end() && learned->second && !state->researchRunning && pin &&
                   pin->properties.enabled;
        });
    }

    // What Palm Cove's play saw happen.
    struct sPalmCove {
        std::shared_ptr<bool> rescued = std::make_shared<bool>(false);
        std::shared_ptr<bool> repaired = std::make_shared<bool>(false);
        std::shared_ptr<bool> walkersSeen = std::make_shared<bool>(false);
    };
    // Palm Cove from the map played to gold, as a player who plays it well: a shop first, which starts the
    // clock; the bather who gets into trouble rescued; the kiosk on offer bought through the action page; a
    // guest house that suitcase walkers fill and whose guests pay with the income; materials bought and a
    // worker hired; the shop the island breaks repaired; the rest of the tasks built. The results are
    // clicked through and the map comes back.
    sPalmCove PlayPalmCove() {
        sPalmCove seen;
        OpenLocation("location1", 150.0f);

        // The first shop starts the clock.
        Build({"income_button_1", 5, 3});

        // A bather gets into trouble soon after: a click on the figure brings the helicopter.
        player.ThenWithin("rescuing the bather", 60.0f, [rescued = seen.rescued] {
            cGameLevel* level = Level();
            if (!level)
                return false;
            if (level->helicopterState != 0) {
                *rescued = true;
                platform::headless::SetMouseButton(0, false);
                return true;
            }
            cGameObject* figure = level->currentFigure >= 0 && level->currentFigure < 4
                                      ? level->figures[level->currentFigure]
                                      : nullptr;
            cGameObject* area = figure && figure->properties.visible
                                    ? figure->node->FindChildByPath("tourist/click_area")
                                    : nullptr;
            int32_t x = 0, y = 0;
            if (area && cPlayer::PointOf(*area, x, y)) {
                platform::headless::SetCursorPosition(x, y);
                platform::headless::SetMouseButton(0, !cPlayer::MouseDown());
            }
            return false;
        });

        // The kiosk on offer since the start, bought through the action page.
        BuyOffer("the kiosk", 10, 3);

        // A guest house: tourists walk to it with their suitcases from the arrival point and fill it, and what
        // they pay comes in with the island's income.
        Build({"hotel_button_0", 14, 3});
        player.ThenWithin("waiting for the hotel's guests", 90.0f, [walkersSeen = seen.walkersSeen] {
            for (const cTourist* arrival : cTourist::GetInstances())
                for (const cTouristController* walker : arrival->walkers)
                    *walkersSeen = *walkersSeen || walker->Hotel() == BuildingAt(14, 3);
            const auto* hotel = dynamic_cast<const cHotel*>(BuildingAt(14, 3));
            return hotel && hotel->tourists == hotel->capacity;
        });
        auto earned = std::make_shared<std::pair<int, int>>(0, 0); // the hotel's income, the money before
        player.Then("seeing the hotel earn", [earned] {
            const auto* hotel = dynamic_cast<const cHotel*>(BuildingAt(14, 3));
            *earned = {hotel->GetIncome(), cGameState::GetCurrent()->money};
            EXPECT_GT(earned->first, 0) << "a full hotel earns";
            return true;
        });
        player.ThenWithin("waiting for the income", 30.0f, [earned] {
            const int money = cGameState::GetCurrent()->money;
            if (money == earned->second)
                return false;
            EXPECT_GE(money - earned->second, earned->first) << "the hotel's guests pay with the income";
            return true;
        });

        Build({"income_button_0", 7, 5});
        Buy("material_button_0", Materials);
        Buy("worker_button_0", Workers);

        // A breakdown comes among the working buildings; a click on the broken one repairs it.
        auto broken = std::make_shared<std::pair<int, int>>(-1, -1);
        player.ThenWithin("waiting for a breakdown", 120.0f, [broken] {
            for (const std::pair<int, int>& at : {std::make_pair(5, 3), std::make_pair(10, 3), std::make_pair(7, 5)}) {
                cBuilding* building = BuildingAt(at.first, at.second);
                if (building && building->IsBroken() && !building->progress) {
                    *broken = at;
                    return true;
                }
            }
            return false;
        });
        player.ClickPoint("the broken building", [broken](int32_t& x, int32_t& y) {
            cBuilding* building = Playing() ? BuildingAt(broken->first, broken->second) : nullptr;
            return building && cPlayer::PointOf(*building, x, y);
        });
        player.ThenWithin("waiting for the repair", 60.0f, [broken, repaired = seen.repaired] {
            cBuilding* building = BuildingAt(broken->first, broken->second);
            *repaired = building && !building->IsBroken();
            return *repaired;
        });

        // The rest of the tasks: two more shops and two pavilions.
        const sSite rest[] = {
            {"income_button_0", 7, 3}, {"income_button_1", 5, 5}, {"raiting_button_0", 9, 5}, {"raiting_button_0", 9, 3}};
        for (const sSite& site : rest)
            Build(site);

        FinishLevel("Palm Cove", 1);
        return seen;
    }

    // The level's tasks done, it ends: the results show the medal (1 gold .. 3 bronze), are clicked
    // through and the map comes back.
    void FinishLevel(const std::string& what, int rank) {
        player.ThenWithin("waiting for the results of " + what, 400.0f, [] { return Working(Results()); });
        player.Do("reading the results of " + what, [what, rank] {
            EXPECT_TRUE(Level()->complete);
            const float played = cGameState::GetCurrent()->levelTime;
            EXPECT_EQ(Panel()->goals.GetMedalRank(), rank) << what << " done in " << played << " s of play";
            std::printf("%s done in %.1f s of play (gold within %.0f s)\n", what.c_str(), played, Panel()->goals.goldTime);
        });
        // A click shows everything at once; then the ok closes.
        player.ClickUntil("clicking the results through", 900, 700, [] { return Results()->stage == 6; });
        player.Click("the results' ok", [] {
            return Working(Results()) ? Child(Results(), "window_results/ok") : nullptr;
        });
        player.Then("waiting for the map", [] { return Working(Map()) && !Results()->IsUp(); });
    }

    int m_firstFrame = 0;
};

} // namespace play
