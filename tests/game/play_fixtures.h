#pragma once
// The player of the headless play-through tests: the real run function on the bundled content with an empty
// settings folder, driven only as a player drives it (the pointer moved onto widgets found in the scene as
// they are drawn, clicks and keys), one frame of scripted time at a time. Steps are queued before the run and
// taken between frames; the fixture gives the run its own working and settings folders.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_window.h"
#include "source/windows/main_menu.h"
#include "tests/support/profile_names.h"
#include "tests/support/temp_folder.h"

namespace play {


using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;
using test::CurrentProfileName;
using test::ProfileNames;

// A thirtieth of a second of game time per frame.
constexpr int64_t kFrameTicks = platform::headless::kFrequency / 30;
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
        m_steps.push_back({what, std::move(step), false, static_cast<int>(std::lround(seconds * 30.0f))});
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
        auto left = std::make_shared<int>(static_cast<int>(std::lround(seconds * 30.0f)));
        Then(what, [left] { return --*left <= 0; });
    }

private:
    struct sStep {
        std::string what;
        tStep step;
        bool realTime;
        int frames;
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
        sStep& step = m_steps.front();
        if (m_current != step.what) {
            m_current = step.what;
            m_started = Clock::now();
            m_stepFrames = 0;
        }
        if (step.step()) {
            m_steps.pop_front();
            m_current.clear();
        } else if (step.realTime ? Clock::now() - m_started > kStepDeadline : ++m_stepFrames > step.frames) {
            Fail(step.realTime ? "still not done after minutes" : "still not done in its time of game time");
        }
        if (m_failed)
            return;
        // The loading thread needs the processor more than frames that only wait for it.
        std::this_thread::yield();
        platform::headless::PushIdle(kFrameTicks);
    }

    std::deque<sStep> m_steps;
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
// A child of the window by its path, or null.
inline cGameObject* Child(cGameObject* window, const std::string& path) {
    return window ? window->node->FindChildByPath(path) : nullptr;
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
        ASSERT_EQ(mkdir(m_work.c_str(), 0700), 0);
        for (const char* group : {"data", "localization", "splash"})
            ASSERT_EQ(symlink((std::string(sources) + "/content/" + group).c_str(), (m_work + "/" + group).c_str()),
                      0);
        setenv("XDG_DATA_HOME", (folder + "/data_home").c_str(), 1);
        ASSERT_EQ(chdir(m_work.c_str()), 0);
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::SetIdleHook(nullptr);
        if (SingletoneBase::GetCreationOrder().size())
            SingletoneBase::DestroyAll();
        platform::headless::Reset();
        platform::headless::ResetGpu();
        platform::headless::ResetAudio();
        // A desktop large enough for a window of the game.
        platform::headless::SetScreenSize(1920, 1080);
        player = cPlayer();
    }
    void TearDown() override {
        platform::headless::SetIdleHook(nullptr);
        if (SingletoneBase::GetCreationOrder().size())
            SingletoneBase::DestroyAll();
        platform::headless::Reset();
        platform::headless::ResetGpu();
        platform::headless::ResetAudio();
        if (m_hadHome)
            setenv("XDG_DATA_HOME", m_oldHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (*m_oldFolder) {
            EXPECT_EQ(chdir(m_oldFolder), 0);
        }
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
    char m_oldFolder[4096] = {};
    std::string m_oldHome;
    bool m_hadHome = false;
};

} // namespace play
