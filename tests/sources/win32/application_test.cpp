/*
 * Drives cWin32Application against the headless platform backend and checks what the loop did. A
 * test queues messages and idle turns, each turn with its place on a scripted clock, then calls
 * Run, which returns when the script is used up or the loop ends earlier. The results are read
 * from a listener that logs the calls it gets and from the record the backend keeps. Script,
 * record, clock and the application singleton are shared by the whole process, so they are reset
 * before a test and the singletons destroyed after it. A separate fixture tests the choice of
 * working folder inside a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sources/win32/application.h"

namespace {

using platform::eMsg;
namespace headless = platform::headless;

// Clock ticks in one millisecond; scripted times are absolute tick counts, so they are written as
// a number of milliseconds times this.
constexpr int64_t kMs = headless::kFrequency / 1000;

// Plays the game's part in the loop. It logs the calls in order, with the step and clock value of
// each frame, and its answers are set by the test before Run.
struct RecordingListener : cFrameListener {
    bool IsDeviceReady() override {
        calls.push_back("ready");
        // With no scripted answers the device counts as ready, so only tests of a lost device fill
        // the queue. Answers are used up one per check, front first.
        if (readyAnswers.empty())
            return true;
        bool answer = readyAnswers.front();
        readyAnswers.pop_front();
        return answer;
    }
    bool Update(float dt) override {
        calls.push_back("update");
        steps.push_back(dt);
        // As the game does: each update tells the loop how its picture moves.
        if (cWin32Application* application = cWin32Application::Peek())
            application->SetPictureMotion(motion);
        return keepRunning;
    }
    void UpdateInactive() override { calls.push_back("inactive"); }
    void Render() override {
        calls.push_back("render");
        // The clock is read at the moment of drawing, so a wait that moved it earlier in the turn
        // shows in the frame's time.
        frameTimes.push_back(headless::GetCounter());
    }
    // Frames drawn from `from` (inclusive) to `to` (exclusive), scripted ticks.
    int FramesBetween(int64_t from, int64_t to) const {
        // The end is excluded so that two adjoining spans, such as 0 to 1000 ms and 1000 to 2000
        // ms, never count a frame on their border twice.
        return static_cast<int>(std::count_if(frameTimes.begin(), frameTimes.end(),
                                              [&](int64_t t) { return t >= from && t < to; }));
    }

    std::vector<std::string> calls;
    std::vector<float> steps;
    std::vector<int64_t> frameTimes;
    std::deque<bool> readyAnswers;
    // Returned by Update; false makes the loop end once the same turn has been rendered.
    bool keepRunning = true;
    cWin32Application::ePictureMotion motion = cWin32Application::ePictureMotion::Lively;
};

// Target for the application's delegates. An instance must stay alive while the application can
// still call it, because the delegates are bound to its address.
struct ActivationLog {
    void OnActivate(bool active) { heard.push_back(active); }
    void OnClose(bool quitFlag) { closes.push_back(quitFlag); }
    void OnDoubleClick(int button) { buttons.push_back(button); }
    std::vector<bool> heard;
    std::vector<bool> closes;
    std::vector<int> buttons;
};

class ApplicationTest : public ::testing::Test {
protected:
    // The backend is chosen and reset before the application exists, so creation already runs
    // headless and is counted from zero. The log is attached after the window is made, so it holds
    // only activation changes from then on.
    void SetUp() override {
        platform::SetBackendForTests(platform::eBackend::Headless);
        headless::Reset();
        app = cWin32Application::Create();
        sStartupInfo info;
        ASSERT_TRUE(app->CreateAppWindow(info, "zt", "Loading..."));
        app->AddListener(MemberDelegate(&log, &ActivationLog::OnActivate));
    }
    // Destroying the singletons lets the next SetUp create a fresh application. The fixture's
    // listener and log are still alive here, since members go only after TearDown.
    void TearDown() override { SingletoneBase::DestroyAll(); }

    cWin32Application* app = nullptr;
    RecordingListener listener;
    ActivationLog log;
};

TEST_F(ApplicationTest, CreatesTheWindowWithItsTitleAndShowsIt) {
    EXPECT_EQ(headless::GetRecord().windowsCreated, 1);
    EXPECT_EQ(platform::GetWindowTitle(app->GetWindow()), "Loading...");
    EXPECT_EQ(headless::GetRecord().shows, 1);
}

TEST_F(ApplicationTest, StepIsCappedAndTheRoundingRestCarried) {
    headless::PushIdleAt(250 * kMs); // long turn: capped, nothing carried
    const int64_t start = 250 * kMs;
    const int turns = 600;
    // Each time is rounded from the common start, not from the turn before, so rounding errors do
    // not pile up: turn 1 is 16,666,667 ticks after the start and turn 600 exactly ten seconds
    // after it.
    for (int i = 1; i <= turns; ++i)
        headless::PushIdleAt(start + static_cast<int64_t>(std::llround(i * 1e9 / 60.0)));
    app->Run(&listener);

    ASSERT_EQ(listener.steps.size(), static_cast<size_t>(turns + 1));
    EXPECT_EQ(listener.steps[0], 0.1f);
    // The capped turn left 0.15 s unused. A plain 1/60 here shows that this excess is dropped and
    // not paid out in the following step.
    EXPECT_EQ(listener.steps[1], static_cast<float>(1.0 / 60.0 + 0.0));
    // With the rest carried the float steps add up to the clock, not to turns x float(1/60).
    double sum = 0;
    // Starts at 1 to leave out the capped step; the other 600 turns of 1/60 s make 10 s.
    for (int i = 1; i <= turns; ++i)
        sum += listener.steps[static_cast<size_t>(i)];
    EXPECT_NEAR(sum, 10.0, 1e-6);
}

TEST_F(ApplicationTest, AFrameNobodySeesIsUpdatedButNotDrawn) {
    // Seen, unseen, unseen, seen: every turn steps the game by its time; only the seen ones draw.
    headless::PushIdle(20 * kMs);
    headless::PushIdle(20 * kMs, false);
    headless::PushIdle(20 * kMs, false);
    headless::PushIdle(20 * kMs);
    app->Run(&listener);

    // Only updates and renders are compared, so a device check among the calls would not disturb
    // the expected order.
    std::vector<std::string> turns;
    for (const std::string& call : listener.calls)
        if (call == "update" || call == "render")
            turns.push_back(call);
    EXPECT_EQ(turns, (std::vector<std::string>{"update", "render", "update", "update", "update", "render"}));
    ASSERT_EQ(listener.steps.size(), 4u);
    for (float step : listener.steps)
        EXPECT_FLOAT_EQ(step, 0.02f) << "an unseen frame still takes its time";
    // The four turns fall at 20, 40, 60 and 80 ms, and the middle two are the unseen ones.
    EXPECT_EQ(listener.frameTimes, (std::vector<int64_t>{20 * kMs, 80 * kMs}));
}

TEST_F(ApplicationTest, TheIdleHookActsBeforeEachFrameAndTheRunEndsWhenItPushesNoMore) {
    // The hook sees the clock of its turn and the frames before it; it keeps the run going for three
    // frames by pushing the next turn, and Reset removes it.
    std::vector<std::string> seen;
    int turns = 0;
    // The hook holds references to locals of this test, so it must be gone before they are; the
    // Reset further down removes it.
    headless::SetIdleHook([&] {
        seen.push_back("hook at " + std::to_string(headless::GetCounter() / kMs) + " after " +
                       std::to_string(listener.steps.size()) + " frames");
        // Turns 1 and 2 each push a successor and turn 3 does not, so the one turn pushed before
        // Run grows to three frames, at 20, 40 and 60 ms.
        if (++turns < 3)
            headless::PushIdle(20 * kMs);
    });
    headless::PushIdle(20 * kMs);
    app->Run(&listener);
    EXPECT_EQ(seen, (std::vector<std::string>{"hook at 20 after 0 frames", "hook at 40 after 1 frames",
                                              "hook at 60 after 2 frames"}));
    EXPECT_EQ(listener.steps.size(), 3u);
    EXPECT_EQ(headless::PendingScriptItems(), 0u);

    headless::Reset();
    // An idle turn is read as "no message", which is when a hook would run. The turn is consumed
    // but nothing is added to the three entries in seen.
    headless::PushIdle();
    platform::sMessage message;
    EXPECT_FALSE(platform::PeekMessage(message)) << "the idle turn";
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_EQ(seen.size(), 3u) << "Reset removed the hook";
}

TEST_F(ApplicationTest, BackwardsClockGivesZeroAndKeepsTheReference) {
    headless::PushIdleAt(1000 * kMs);
    // The clock jumps back by 500 ms. The step becomes zero and the reference stays at 1000 ms;
    // had it moved to 500 ms, the next turn would measure 550 ms and be capped at 0.1 instead of
    // giving 0.05.
    headless::PushIdleAt(500 * kMs);
    headless::PushIdleAt(1050 * kMs);
    app->Run(&listener);
    ASSERT_EQ(listener.steps.size(), 3u);
    EXPECT_EQ(listener.steps[0], 0.1f);
    EXPECT_EQ(listener.steps[1], 0.0f);
    EXPECT_NEAR(listener.steps[2], 0.05f, 1e-6); // measured from the 1000 ms reference
}

TEST_F(ApplicationTest, ListenersHearEachActivationChangeOnce) {
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushMessage(eMsg::ActivateApp, 1);
    headless::PushMessage(eMsg::ActivateApp, 1);
    headless::PushIdle();
    app->Run(&listener);
    // The application starts out active, so the first 0 is a change. The second 0 and the second 1
    // repeat the current state and are not reported.
    EXPECT_EQ(log.heard, (std::vector<bool>{false, true}));
}

TEST_F(ApplicationTest, ActivateClearsOnlyForAPlainInactiveState) {
    headless::PushMessage(eMsg::Activate, 0x10000); // minimised: not the plain inactive value
    headless::PushMessage(eMsg::Activate, 0);
    headless::PushMessage(eMsg::Activate, 0);
    app->Run(&listener);
    // The whole parameter must be zero: 0x10000 has a zero low word but is ignored. The first
    // plain 0 clears the state and the second finds it already cleared, which leaves one notice.
    EXPECT_EQ(log.heard, (std::vector<bool>{false}));
    EXPECT_FALSE(app->IsActive());
}

TEST_F(ApplicationTest, InactivePassUpdatesRendersAndWaits) {
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushIdle();
    app->Run(&listener);
    // An inactive turn calls UpdateInactive in place of Update, and checks the device before it
    // draws. The wait below keeps an inactive program from running at full speed.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"inactive", "ready", "render"}));
    EXPECT_GE(headless::GetRecord().waits, 1);
}

TEST_F(ApplicationTest, FourthFailedDeviceCheckEndsTheLoop) {
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushIdle(); // inactive pass: device ready, rendered
    headless::PushMessage(eMsg::ActivateApp, 1);
    // Four of these six turns are spent on failed checks. The fourth failure ends the loop, so two
    // turns remain in the script at the end.
    for (int i = 0; i < 6; ++i)
        headless::PushIdle();
    // The first answer serves the inactive pass; the four false ones serve the checks after the
    // return to active.
    listener.readyAnswers = {true, false, false, false, false};
    app->Run(&listener);

    EXPECT_EQ(std::count(listener.calls.begin(), listener.calls.end(), "update"), 0);
    // false on leaving, true on returning, then true again on each of the three retried checks.
    EXPECT_EQ(log.heard, (std::vector<bool>{false, true, true, true, true}));
    EXPECT_EQ(headless::PendingScriptItems(), 2u);
}

TEST_F(ApplicationTest, RecoveredDeviceResumesUpdates) {
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushIdle();
    headless::PushMessage(eMsg::ActivateApp, 1);
    headless::PushIdle();
    headless::PushIdle();
    // The first false makes the inactive pass skip its render. The second costs one active turn
    // with neither update nor render, and the true lets the last turn run normally.
    listener.readyAnswers = {false, false, true};
    app->Run(&listener);
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"inactive", "ready", "ready", "ready", "update", "render"}));
}

TEST_F(ApplicationTest, UpdateReturningFalseEndsAfterTheRender) {
    listener.keepRunning = false;
    headless::PushIdle();
    headless::PushIdle();
    app->Run(&listener);
    // The second idle turn is never played. No "ready" appears either: an application that was
    // never inactive updates without a device check.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"update", "render"}));
}

TEST_F(ApplicationTest, CloseHandlerGetsTheQuitFlagAndNothingElseHappens) {
    // A close handler takes the place of the default closing: the window stays, and the loop goes
    // on to play the idle turn, which gives the single update checked below.
    app->SetCloseHandler(MemberDelegate(&log, &ActivationLog::OnClose));
    headless::PushMessage(eMsg::SysCommand, platform::kSysClose);
    headless::PushIdle();
    app->Run(&listener);
    EXPECT_EQ(log.closes, (std::vector<bool>{false}));
    EXPECT_EQ(headless::GetRecord().windowsDestroyed, 0);
    EXPECT_EQ(std::count(listener.calls.begin(), listener.calls.end(), "update"), 1);
}

TEST_F(ApplicationTest, CloseWithoutHandlerDestroysTheWindowAndQuits) {
    headless::PushMessage(eMsg::SysCommand, platform::kSysClose);
    // Messages queued behind the close must not change the outcome: the window is destroyed once
    // and Run still returns 0.
    for (int i = 0; i < 5; ++i)
        headless::PushMessage(eMsg::Paint);
    EXPECT_EQ(app->Run(&listener), 0);
    EXPECT_EQ(headless::GetRecord().windowsDestroyed, 1);
}

TEST_F(ApplicationTest, DoubleClicksReachTheirHandlers) {
    ActivationLog clicks;
    app->SetDoubleClickHandler(0, MemberDelegate(&clicks, &ActivationLog::OnDoubleClick));
    app->SetDoubleClickHandler(2, MemberDelegate(&clicks, &ActivationLog::OnDoubleClick));
    headless::PushMessage(eMsg::LButtonDblClk);
    headless::PushMessage(eMsg::MButtonDblClk); // no handler: swallowed
    headless::PushMessage(eMsg::RButtonDblClk);
    app->Run(&listener);
    // A handler receives the index it was registered under, 0 for the left button and 2 for the
    // right, in the order of the clicks.
    EXPECT_EQ(clicks.buttons, (std::vector<int>{0, 2}));
}

TEST_F(ApplicationTest, ScreenSaverAndMouseMessagesAreSwallowed) {
    const eMsg swallowed[] = {eMsg::MouseMove, eMsg::LButtonDown, eMsg::LButtonUp, eMsg::Paint};
    // WndProc is called directly, without Run, so its return value can be checked; 0 tells the
    // system that the message was handled. For the screen saver command that answer is what keeps
    // the saver from starting.
    for (eMsg message : swallowed)
        EXPECT_EQ(app->WndProc(app->GetWindow(), message, 0, 0), 0);
    EXPECT_EQ(app->WndProc(app->GetWindow(), eMsg::SysCommand, platform::kSysScreenSave, 0), 0);
    EXPECT_EQ(headless::GetRecord().windowsDestroyed, 0);
    EXPECT_TRUE(headless::MessageQueueEmpty());
}

TEST_F(ApplicationTest, RestoreGivesTheWindowFocus) {
    app->WndProc(app->GetWindow(), eMsg::SysCommand, platform::kSysRestore, 0);
    EXPECT_EQ(headless::GetRecord().restores, 1);
    EXPECT_EQ(headless::GetRecord().raises, 1);
}

TEST_F(ApplicationTest, ListenersAreNotDuplicatedAndRemoveTakesTheEqualOne) {
    app->AddListener(MemberDelegate(&log, &ActivationLog::OnActivate)); // equal to the one from SetUp
    ActivationLog other;
    app->AddListener(MemberDelegate(&other, &ActivationLog::OnActivate));
    // One removal must silence the log completely. Had the second AddListener stored a duplicate,
    // one copy would remain and log.heard would get an entry.
    app->RemoveListener(MemberDelegate(&log, &ActivationLog::OnActivate));
    headless::PushMessage(eMsg::ActivateApp, 0);
    app->Run(&listener);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(other.heard, (std::vector<bool>{false}));
}

TEST_F(ApplicationTest, WindowModeArithmetic) {
    headless::SetScreenSize(1920, 1080);
    headless::SetFrameExtents(4, 24, 4, 4);
    app->SetWindowMode(0, 0, 1024, 768, false);
    // This refers to an element of the record's list. The second SetWindowMode adds another
    // placement, so the later checks call back() again instead of using this reference.
    const auto& placed = headless::GetRecord().placements.back();
    EXPECT_EQ(headless::GetRecord().styles.back(), platform::eWindowStyle::Captioned);
    EXPECT_EQ(placed.band, platform::eZBand::NotTopmost);
    // Outer rectangle (-4, -24, 1028, 772): left (1920 + 4 - 1028) / 2, top (1080 + 24 - 772) / 2.
    EXPECT_EQ(placed.x, 448);
    EXPECT_EQ(placed.y, 166);
    // The outer size is the client size plus the frame: 1024 + 4 + 4 wide and 768 + 24 + 4 high.
    EXPECT_EQ(placed.width, 1032);
    EXPECT_EQ(placed.height, 796);
    EXPECT_EQ(app->GetClientWidth(), 1024);
    EXPECT_EQ(app->GetClientHeight(), 768);
    EXPECT_FALSE(app->IsFullScreen());

    app->SetWindowMode(0, 0, 800, 600, true);
    EXPECT_EQ(headless::GetRecord().styles.back(), platform::eWindowStyle::Popup);
    EXPECT_EQ(headless::GetRecord().placements.back().band, platform::eZBand::Topmost);
    // The full-screen switch leaves the window's geometry as it is in this placement, while the
    // client size still follows the arguments.
    EXPECT_TRUE(headless::GetRecord().placements.back().keepGeometry);
    EXPECT_EQ(app->GetClientWidth(), 800);
    EXPECT_TRUE(app->IsFullScreen());
}

TEST_F(ApplicationTest, CursorIsReappliedOverTheClientAndArrowOverTheFrame) {
    app->SetCursor(nullptr); // the game draws its own
    app->WndProc(app->GetWindow(), eMsg::SetCursor, 0, platform::kHitClient);
    EXPECT_FALSE(headless::GetRecord().cursorsVisible.back());
    app->WndProc(app->GetWindow(), eMsg::NcMouseMove, 0, 0);
    // The arrow shows over the frame although the game's cursor is still null; the hidden state
    // applies to the client area alone.
    EXPECT_TRUE(headless::GetRecord().cursorsVisible.back());
}

using eMotion = cWin32Application::ePictureMotion;

TEST_F(ApplicationTest, FramesComeAtMostAtTheRateLimitFewerForSteadyAndStillPictures) {
    // Scripted turns that take no time of their own: the loop's waits are all the time there is, so the
    // frames of one second are the frame rate.
    struct sCase {
        eMotion motion;
        int frames;
    } cases[] = {{eMotion::Lively, 60}, {eMotion::Steady, 24}, {eMotion::Still, 15}};
    EXPECT_EQ(platform::GetFrameRateLimit(), 60u) << "no retrace wait headless";
    for (const sCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.motion));
        headless::Reset();
        // Must follow Reset, which sets the clock back to zero for each case. With it a wait
        // advances the clock by its own length; otherwise all these turns would fall at the same
        // instant.
        headless::SetWaitsMoveClock(true);
        RecordingListener paced;
        paced.motion = test.motion;
        // Enough turns for the two measured seconds even at the highest rate, which needs about
        // 120.
        for (int i = 0; i < 200; ++i)
            headless::PushIdle();
        app->Run(&paced);
        EXPECT_NEAR(paced.FramesBetween(0, 1000 * kMs), test.frames, 1);
        EXPECT_NEAR(paced.FramesBetween(1000 * kMs, 2000 * kMs), test.frames, 1);
        // The loop slept through the platform, never spinning: one wait between two frames, each ending
        // when the next frame was due, and input wakes only the slower pictures.
        const auto& waits = headless::GetRecord().eventWaits;
        ASSERT_GE(waits.size(), 2u * static_cast<size_t>(test.frames));
        for (const auto& wait : waits) {
            // Waits are whole milliseconds, so 1000 / 60 = 16.67 ms can only be met to within one.
            EXPECT_NEAR(wait.milliseconds, 1000.0 / test.frames, 1.0);
            EXPECT_EQ(wait.inputWakes, test.motion != eMotion::Lively);
        }
        // The steps are the clock's, one frame's time each, well below the 0.1 s cap.
        double sum = 0.0;
        // The first frame is drawn at clock zero, so the steps after it add up to the time of the
        // last frame.
        for (size_t i = 1; i < paced.steps.size(); ++i)
            sum += paced.steps[i];
        EXPECT_NEAR(sum, static_cast<double>(paced.frameTimes.back()) / headless::kFrequency, 1e-6);
        EXPECT_NEAR(paced.steps.back(), 1.0 / test.frames, 0.002);
    }
}

TEST_F(ApplicationTest, InputWakesAStillPictureToTheFullRateForASecond) {
    headless::SetWaitsMoveClock(true);
    listener.motion = eMotion::Still;
    // Falls inside the wait between the frames at 467 and 533 ms, so the frame seen at 500 ms can
    // only come from the input cutting that wait short.
    headless::InputDuringWaitAt(500 * kMs);
    for (int i = 0; i < 200; ++i)
        headless::PushIdle();
    app->Run(&listener);
    // 15 a second until the player acts half way through a wait; a frame at once, then the full rate for
    // the second after, then 15 a second again.
    EXPECT_EQ(listener.FramesBetween(0, 500 * kMs), 8); // 0, 67, 133 ... 467 ms
    EXPECT_EQ(listener.FramesBetween(500 * kMs, 501 * kMs), 1);
    EXPECT_NEAR(listener.FramesBetween(500 * kMs, 1500 * kMs), 60, 1);
    // Counting starts 100 ms after the fast second ends, which leaves out the change from one rate
    // to the other.
    EXPECT_NEAR(listener.FramesBetween(1600 * kMs, 2600 * kMs), 15, 1);
    const auto& waits = headless::GetRecord().eventWaits;
    // Waits of a still picture can be woken by input, so one that cannot be shows that the loop
    // paced itself as for a lively picture.
    EXPECT_TRUE(std::any_of(waits.begin(), waits.end(), [](const auto& wait) { return !wait.inputWakes; }))
        << "the full rate came back";
}

TEST_F(ApplicationTest, HeadlessWaitsAskForTheRemainderAndTakeNoTime) {
    // By default a headless wait returns at once and the clock stays as scripted: each scripted turn still
    // draws its frame, so tests never wait, and the requests tell what a real run would sleep.
    listener.motion = eMotion::Still;
    headless::PushIdle();         // the first frame, at 0: nothing to wait for
    headless::PushIdle(20 * kMs); // 20 ms into a still picture's 66.7 ms
    headless::PushIdle(70 * kMs); // 90 ms: the frame after it was due at 86.7 ms
    headless::PushIdle(10 * kMs); // 100 ms, the next one due at 153.3 ms
    app->Run(&listener);
    EXPECT_EQ(listener.frameTimes, (std::vector<int64_t>{0, 20 * kMs, 90 * kMs, 100 * kMs}));
    const auto& waits = headless::GetRecord().eventWaits;
    // Only two of the four turns wait: the first frame has nothing before it, and at 90 ms the
    // frame is already overdue.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].milliseconds, 47u); // 66.7 - 20, rounded up
    EXPECT_TRUE(waits[0].inputWakes);
    // The next due time is counted from when the late frame was due, 86.7 + 66.7 = 153.3 ms.
    // Counted from when it was drawn, at 90 ms, the wait would be 57 ms.
    EXPECT_EQ(waits[1].milliseconds, 54u); // 153.3 - 100: the late frame kept the schedule
    EXPECT_EQ(headless::GetCounter(), 100 * kMs);
}

TEST_F(ApplicationTest, QuitBeforeRunEndsAtOnce) {
    app->Quit();
    headless::PushIdle();
    app->Run(&listener);
    // The quit request is seen before a turn is played, so the waiting idle turn reaches no
    // listener.
    EXPECT_TRUE(listener.calls.empty());
}

// Stands outside the fixture because SetUp there already creates a window and requires success. It
// therefore selects the backend and destroys the singletons itself.
TEST(ApplicationWindow, RegistrationAndCreationFailuresReturnFalse) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    headless::Reset();
    sStartupInfo info;
    testing::internal::CaptureStderr();
    headless::FailNextRegisterClass(0x57);
    EXPECT_FALSE(cWin32Application::Instance()->CreateAppWindow(info, "zt_fail", "Loading..."));
    // The forced registration failure applied to one call only, so this second attempt gets past
    // registering and fails at the window. The log prints both codes in hexadecimal without a
    // prefix.
    headless::FailNextCreateWindow(0x578);
    EXPECT_FALSE(cWin32Application::Instance()->CreateAppWindow(info, "zt_fail", "Loading..."));
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Class registering failed. HR: 57"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Creation window failed. HR: 578"), std::string::npos) << logged;
    EXPECT_EQ(headless::GetRecord().windowsCreated, 0);
    SingletoneBase::DestroyAll();
}

} // namespace

namespace {

// Gives each test an empty temporary directory as its current folder. The current folder belongs
// to the whole process, so it has to be put back afterwards.
class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        original = buffer;
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place with the name it made.
        char pattern[] = "/tmp/zt_workdir_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        // Leaves the temporary folder before deleting it, so that later tests do not run in a
        // directory that no longer exists.
        ASSERT_EQ(chdir(original.c_str()), 0);
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string original;
    std::string folder;
};

TEST_F(WorkingFolderTest, StaysWhereDataOrResourcesAre) {
    ASSERT_EQ(mkdir("data", 0700), 0);
    EXPECT_EQ(ChooseWorkingFolder(), folder);
    // With data gone, the second check rests on resources.dat alone. Both are empty, so their
    // presence is enough.
    ASSERT_EQ(rmdir("data"), 0);
    FILE* file = std::fopen("resources.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(ChooseWorkingFolder(), folder);
}

TEST_F(WorkingFolderTest, OtherwiseMovesToTheProgramsFolder) {
    // The fresh folder holds neither data nor resources.dat, which leaves the executable's own
    // folder as the answer.
    EXPECT_EQ(ChooseWorkingFolder(), platform::GetExecutableFolder());
}

} // namespace
