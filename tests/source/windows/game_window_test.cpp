// The game window: its states driven by clips of known length (finite, looping, kept working, none), what
// each state lets through to the children, drawing after a show, modal stacking, sounds and music, event
// binding by path and where a new window hangs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/scene/camera_object.h"
#include "source/windows/game_window.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/recording_visual.h"

namespace {

using namespace window_fixtures;

// Counts its passes through the closed state.
class cProbeWindow : public cModalWindow {
public:
    using cModalWindow::cModalWindow;
    void OnClosed() override { ++closed; }
    int closed = 0;
};

class GameWindowTest : public cWindowTest {
protected:
    cProbeWindow* Window(const std::string& name, const std::vector<sClipSpec>& clips) {
        cProbeWindow* window = new cProbeWindow(name, nullptr, true);
        if (!clips.empty())
            GiveClips(window, clips);
        return window;
    }
    // The state after each of the frames.
    std::vector<int> States(cGameWindow* window, int frames) {
        std::vector<int> states;
        for (int i = 0; i < frames; ++i) {
            Frame();
            states.push_back(window->GetState());
        }
        return states;
    }
};

TEST_F(GameWindowTest, StatesFollowTheirClips) {
    using S = std::vector<int>;
    // 0.25 s frames: appear 0.5 s, working 1 s, disappear 0.25 s.
    const std::vector<sClipSpec> finite = {
        {"appear", 0.5f, false}, {"working", 1.0f, false}, {"disappear", 0.25f, false}};
    const std::vector<sClipSpec> looping = {
        {"appear", 0.5f, false}, {"working", 0.5f, true}, {"disappear", 0.5f, false}};
    const std::vector<sClipSpec> quick = {{"appear", 0.25f, false}, {"working", 0.25f, false}};
    const std::vector<sClipSpec> otherNames = {{"idle", 1.0f, true}};
    struct sCase {
        const char* what;
        std::vector<sClipSpec> clips;
        bool keepWorking;
        S shown, hidden; // the states after each frame before and after Hide
    } cases[] = {
        // The working clip ends the state by itself; a closed window is no longer updated by its parent's
        // walk, so it stays closed (hidden).
        {"finite clips", finite, false, S{1, 2, 2, 2, 2, 3, 4, 4}, S{3, 4, 4}},
        {"looping working stays until Hide", looping, false, S{1, 2, 2, 2, 2, 2, 2, 2, 2, 2}, S{3, 4, 4}},
        {"keepWorking ignores a finite working clip", quick, true, S{2, 2, 2, 2, 2, 2}, S{4, 4, 4}},
        {"no clips: one update each to appear and disappear", {}, false, S{2, 2, 2, 2, 2}, S{4, 4, 4}},
        {"clips of other names count as none", otherNames, false, S{2, 2, 2}, S{4, 4, 4}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cProbeWindow* window = Window("w", c.clips);
        window->keepWorking = c.keepWorking;
        EXPECT_EQ(window->GetState(), cGameWindow::kHidden);
        EXPECT_FALSE(window->properties.visible);
        window->Show();
        EXPECT_EQ(window->GetState(), cGameWindow::kAppearing);
        EXPECT_EQ(States(window, static_cast<int>(c.shown.size())), c.shown);
        if (window->GetState() == cGameWindow::kWorking) {
            window->Hide();
            EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
            EXPECT_EQ(States(window, static_cast<int>(c.hidden.size())), c.hidden);
        }
        EXPECT_EQ(window->closed, 1) << "OnClosed runs once per pass through closed";
        EXPECT_FALSE(window->properties.visible);
        delete window;
    }
}

TEST_F(GameWindowTest, ShowAndHideActInEveryState) {
    cProbeWindow* window = Window("w", {{"appear", 1.0f, false}, {"disappear", 1.0f, false}});
    // Hide on a hidden window shows it for its disappearing phase, then closes it.
    window->Hide();
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(window->properties.visible);
    EXPECT_EQ(States(window, 4), (std::vector<int>{3, 3, 3, 4}));
    EXPECT_EQ(window->closed, 1);
    // Show while disappearing starts appearing again; the state after appearing is working.
    window->Show();
    Frame();
    window->Hide();
    Frame();
    window->Show();
    EXPECT_EQ(window->GetState(), cGameWindow::kAppearing);
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("appear"));
    EXPECT_EQ(States(window, 4), (std::vector<int>{1, 1, 1, 2}));
    // A closed window that is shown again runs its states again.
    window->Hide();
    States(window, 4);
    EXPECT_EQ(window->GetState(), cGameWindow::kClosed);
    window->Show();
    EXPECT_EQ(window->GetState(), cGameWindow::kAppearing);
    EXPECT_EQ(window->closed, 2);
}

TEST_F(GameWindowTest, AnAppearAnimationOnAChildHoldsAppearingUntilItStops) {
    sVisualLog log;
    cProbeWindow* window = Window("w", {});
    cGameObject* picture = MakeDrawn("picture", window, &log);
    auto* visual = static_cast<cRecordingVisual*>(picture->visual);
    window->Show();
    EXPECT_EQ(visual->current, "appear");
    EXPECT_EQ(States(window, 3), (std::vector<int>{1, 1, 1}));
    visual->playing = false;
    Frame();
    EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(visual->current, "working");
    // A finite working animation ends the working state when it stops playing.
    Frame();
    EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
    visual->playing = false;
    Frame();
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(visual->current, "disappear");
}

TEST_F(GameWindowTest, ChildrenTakeInputOnlyWhileTheWindowWorks) {
    cProbeWindow* window = new cProbeWindow("w", nullptr, true);
    GiveClips(window, {{"appear", 0.5f, false}, {"disappear", 0.5f, false}});
    auto* probe = new cInputProbe("probe", window);
    Frame();
    window->Show();
    // Shown inside a hidden state: no input before its next update.
    EXPECT_TRUE(window->justShown);
    manager->ProcessInput();
    EXPECT_EQ(probe->inputs, 0);
    const int expected[] = {0, 1, 2}; // appearing (0.25 s), working (appear over at 0.5 s), working
    for (int inputs : expected) {
        Frame();
        manager->ProcessInput();
        EXPECT_EQ(probe->inputs, inputs) << "state " << window->GetState();
    }
    window->Hide();
    manager->ProcessInput();
    EXPECT_EQ(probe->inputs, 2) << "disappearing";
}

TEST_F(GameWindowTest, AWindowShownAfterItsUpdateIsDrawnFromItsNextUpdate) {
    sVisualLog log;
    cProbeWindow* window = Window("w", {});
    MakeDrawn("picture", window, &log);
    Frame();
    window->Show();
    tDrawList list;
    cCamera* camera = nullptr;
    manager->GetRoot()->CollectDrawItems(list, camera);
    EXPECT_TRUE(list.empty());
    Frame();
    manager->GetRoot()->CollectDrawItems(list, camera);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].object->name, "picture");
    EXPECT_EQ(list[0].camera, &manager->GetCamera()->camera);
}

TEST_F(GameWindowTest, ModalWindowsStackAndLeaveTheListAtOnceWhenHidden) {
    cGameWindow* plain = new cGameWindow("plain", nullptr, true);
    auto* underneath = new cInputProbe("probe", plain);
    cProbeWindow* lower = Window("lower", {{"disappear", 1.0f, false}});
    auto* lowerProbe = new cInputProbe("probe", lower);
    cProbeWindow* upper = Window("upper", {{"disappear", 1.0f, false}});
    auto* upperProbe = new cInputProbe("probe", upper);
    plain->Show();
    lower->Show();
    Frame();
    Frame();
    manager->ProcessInput();
    EXPECT_EQ(manager->modalList, (std::vector<cGameObject*>{lower}));
    EXPECT_EQ(underneath->inputs, 0);
    EXPECT_EQ(lowerProbe->inputs, 1);

    upper->Show();
    Frame();
    Frame();
    manager->ProcessInput();
    EXPECT_EQ(manager->modalList, (std::vector<cGameObject*>{lower, upper}));
    EXPECT_EQ(lowerProbe->inputs, 1);
    EXPECT_EQ(upperProbe->inputs, 1);

    // The upper one leaves the list while it still disappears; the lower one takes the input again.
    upper->Hide();
    EXPECT_EQ(manager->modalList, (std::vector<cGameObject*>{lower}));
    Frame();
    ASSERT_EQ(upper->GetState(), cGameWindow::kDisappearing);
    manager->ProcessInput();
    EXPECT_EQ(lowerProbe->inputs, 2);
    EXPECT_EQ(upperProbe->inputs, 1);
    lower->Hide();
    EXPECT_TRUE(manager->modalList.empty());
    manager->ProcessInput();
    EXPECT_EQ(underneath->inputs, 1);
}

TEST_F(GameWindowTest, SoundsAndMusicPlayWhenSetAndNothingOtherwise) {
    MakeSound("open");
    MakeSound("close");
    MakeSound("tune");
    cProbeWindow* silent = Window("silent", {});
    silent->Show();
    silent->Hide();
    EXPECT_EQ(cSoundPlayer::Instance()->GetHandleCount(), 0u);
    EXPECT_FALSE(cSoundManager::Exists()) << "no music: the sound manager is not even needed";

    cProbeWindow* window = Window("w", {});
    window->openSound.SetByName("open");
    window->closeSound.SetByName("close");
    window->SetMusic("tune");
    ASSERT_TRUE(window->music);
    window->Show();
    cSoundPlayer* player = cSoundPlayer::Instance();
    EXPECT_TRUE(player->IsPlaying(window->openSound.Get()));
    EXPECT_FALSE(player->IsPlaying(window->closeSound.Get()));
    ASSERT_TRUE(cSoundManager::Exists());
    EXPECT_EQ(cSoundManager::Instance()->GetMusicChannels().size(), 1u);
    window->Hide();
    EXPECT_TRUE(player->IsPlaying(window->closeSound.Get()));

    // An unknown music name leaves none and releases the old one.
    cSoundResource* tune = window->music.Get();
    const int32_t held = tune->GetRefCount();
    window->SetMusic("no such music");
    EXPECT_FALSE(window->music);
    EXPECT_EQ(tune->GetRefCount(), held - 1);
}

TEST_F(GameWindowTest, BindEventFindsTheChildByPathOrBindsNothing) {
    cGameWindow* window = new cGameWindow("w", nullptr, true);
    cGameObject* ok = new cGameObject("ok", new cGameObject("panel", window));
    int clicks = 0;
    static int* s_clicks = nullptr;
    s_clicks = &clicks;
    const tObjectHandler handler = StaticDelegate(+[](cGameObject* sender) {
        EXPECT_EQ(sender->name, "ok");
        ++*s_clicks;
    });
    EXPECT_EQ(window->BindEvent("panel/ok", "on_click", handler), ok);
    ok->FireEvent("on_click");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->BindEvent("panel/cancel", "on_click", handler), nullptr);
    EXPECT_EQ(window->BindEvent("", "on_click", handler), nullptr);
    EXPECT_EQ(window->events.count("on_click"), 0u) << "a miss binds nothing, not even on the window";
}

TEST_F(GameWindowTest, ANewWindowHangsBelowTheSceneCameraOnlyWhenAsked) {
    cGameObject* parent = new cGameObject("parent", manager->GetRoot());
    cGameWindow* rooted = new cGameWindow("rooted", nullptr, true);
    cGameWindow* detached = new cGameWindow("detached", nullptr, false);
    cGameWindow* child = new cGameWindow("child", parent, true);
    EXPECT_EQ(rooted->GetParent(), manager->GetCamera());
    EXPECT_EQ(detached->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), parent);
    for (cGameWindow* window : {rooted, detached, child}) {
        EXPECT_EQ(window->GetState(), cGameWindow::kHidden);
        EXPECT_FALSE(window->properties.visible);
        EXPECT_FALSE(window->justShown);
    }
    // A detached window handed over joins the camera in the next update.
    detached->PostAttachToCamera();
    EXPECT_EQ(detached->GetParent(), nullptr);
    Frame();
    EXPECT_EQ(detached->GetParent(), manager->GetCamera());
}

} // namespace
