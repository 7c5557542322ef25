// labels: threads
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "source/input_manager.h"
#include "source/mouse_thread.h"
#include "sources/win32/application.h"

namespace {

using namespace platform;

// Gives each test an active headless window and an input manager that is created but not
// initialised, so a test can arrange failing opens or joysticks before it calls Init itself.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the application exists, because the window created below
        // must already belong to it.
        SetBackendForTests(eBackend::Headless);
        headless::Reset();
        application = cWin32Application::Create();
        sStartupInfo info;
        ASSERT_TRUE(application->CreateAppWindow(info, "zt", "Loading..."));
        // Active as after the loop started, without running it.
        application->WndProc(application->GetWindow(), eMsg::ActivateApp, 1, 0);
        // This point lies inside the client area, and the movement test counts on it as its
        // starting position.
        headless::SetCursorPosition(500, 400);
        input = cInputManager::Create();
    }
    void TearDown() override {
        // The singletons go first so that the count below shows what their destruction left open;
        // it must be read before the headless state is reset.
        SingletoneBase::DestroyAll();
        EXPECT_EQ(headless::GetInputRecord().devicesOpen, 0);
        headless::Reset();
    }

    // The mouse thread idles; the frame step alone samples, which makes timing irrelevant.
    void HoldMouseThread() { input->OnApplicationActivate(false); }

    const sInputState& Keys() { return input->GetState(kSlotKeyboard); }
    const sInputState& Combos() { return input->GetState(kSlotKeyCombos); }
    const sInputState& Mouse() { return input->GetState(kSlotMouse); }

    cWin32Application* application = nullptr;
    cInputManager* input = nullptr;
};

// A press is a key held in the current state and not in the previous one, so each Update must move
// the old state back by exactly one frame.
TEST_F(InputManagerTest, KeyPressShowsForExactlyOneFrame) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    headless::SetKey(kKeyF1, true);
    input->Update(0.0f);
    EXPECT_EQ(Keys().current[kKeyF1], kHeld);
    EXPECT_EQ(Keys().previous[kKeyF1], 0);
    EXPECT_TRUE(Keys().changed);
    input->Update(0.0f);
    EXPECT_EQ(Keys().current[kKeyF1], kHeld);
    EXPECT_EQ(Keys().previous[kKeyF1], kHeld);
    // Still held, but now in both states, so it is no longer a press.
    EXPECT_FALSE(input->IsKeyPressed(kKeyF1));
    EXPECT_FALSE(Keys().changed);
    headless::SetKey(kKeyF1, false);
    input->Update(0.0f);
    EXPECT_EQ(Keys().current[kKeyF1], 0);
    EXPECT_EQ(Keys().previous[kKeyF1], kHeld);
}

TEST_F(InputManagerTest, CombinationsComeFromEitherSideKey) {
    ASSERT_TRUE(input->Init(false));
    struct sCase {
        uint8_t key;
        int combo;
    };
    // Each of the four combinations appears with both of its keys, and the inner loop below also
    // checks that the other three stay at 0.
    const sCase cases[] = {{kKeyReturn, kComboEnter},     {kKeyNumpadEnter, kComboEnter},
                           {kKeyLeftAlt, kComboAlt},      {kKeyRightAlt, kComboAlt},
                           {kKeyLeftControl, kComboCtrl}, {kKeyRightControl, kComboCtrl},
                           {kKeyLeftShift, kComboShift},  {kKeyRightShift, kComboShift}};
    for (const sCase& c : cases) {
        // Takes in the release from the end of the previous pass. Without this frame two keys of
        // the same combination would run together, and the previous state would not be 0 after the
        // press.
        input->Update(0.0f);
        headless::SetKey(c.key, true);
        input->Update(0.0f);
        for (int combo = 0; combo < 4; ++combo)
            EXPECT_EQ(Combos().current[combo], combo == c.combo ? 1 : 0) << int(c.key) << " " << combo;
        EXPECT_EQ(Combos().previous[c.combo], 0);
        EXPECT_TRUE(Combos().changed);
        EXPECT_EQ(Combos().current[kComboAnyKey], 1);
        headless::SetKey(c.key, false);
    }
    input->Update(0.0f);
    headless::SetKey(kKeyQ, true);
    input->Update(0.0f);
    // A plain key raises the any-key entry but none of the four combinations.
    EXPECT_EQ(Combos().current[kComboAnyKey], 1);
    EXPECT_FALSE(Combos().changed) << "only the four combinations count as a change";
}

TEST_F(InputManagerTest, QuickClickBetweenFramesIsSeenOnce) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    for (int round = 0; round < 20; ++round) {
        // Press and release both happen before the next frame, so reading only the button's
        // present level would miss the click. It has to be latched until a frame has shown it.
        headless::SetMouseButton(0, true);
        headless::SetMouseButton(0, false);
        // The mouse thread may or may not have sampled yet: the click shows in one of the next two frames.
        int shown = 0;
        // Three frames cover both possible arrival times and leave one more in which the click
        // must be gone again. A count of 2 would mean it was shown twice, 0 that it was lost.
        for (int frame = 0; frame < 3; ++frame) {
            input->Update(0.0f);
            if (Mouse().current[0]) {
                ++shown;
                EXPECT_EQ(Mouse().previous[0], 0);
            }
        }
        EXPECT_EQ(shown, 1) << "round " << round;
        EXPECT_EQ(Mouse().current[0], 0);
    }
}

TEST_F(InputManagerTest, HeldButtonStaysInBothStates) {
    ASSERT_TRUE(input->Init(false));
    HoldMouseThread();
    input->Update(0.0f);
    headless::SetMouseButton(1, true);
    // Three frames with the button down fill both the current and the previous state, so a latched
    // press must not end while the button is still held.
    input->Update(0.0f);
    input->Update(0.0f);
    input->Update(0.0f);
    EXPECT_EQ(Mouse().current[1], 1);
    EXPECT_EQ(Mouse().previous[1], 1);
    headless::SetMouseButton(1, false);
    // The release gets two frames to come through; only the state after the second one is checked.
    input->Update(0.0f);
    input->Update(0.0f);
    EXPECT_EQ(Mouse().current[1], 0);
}

TEST_F(InputManagerTest, ClicksOutsideTheClientAreaAreNotLatched) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    // The whole click happens with the cursor outside, and the three frames after it make sure
    // that it does not turn up late either.
    headless::SetCursorPosition(2000, 400);
    headless::SetMouseButton(0, true);
    headless::SetMouseButton(0, false);
    for (int frame = 0; frame < 3; ++frame) {
        input->Update(0.0f);
        EXPECT_EQ(Mouse().current[0], 0);
    }
    // The same click inside the client area shows once. A sum of 2 would mean that the outside
    // click had been kept and released on return.
    headless::SetCursorPosition(10, 10);
    headless::SetMouseButton(0, true);
    headless::SetMouseButton(0, false);
    int shown = 0;
    for (int frame = 0; frame < 3; ++frame) {
        input->Update(0.0f);
        shown += Mouse().current[0];
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(InputManagerTest, MovementAndWheelTotalsMatchWhatHappened) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    float x = 0, y = 0, z = 0;
    // Adds up the deltas of each frame, so the test does not depend on which frame a given
    // movement lands in, only on the total.
    auto frame = [&] {
        input->Update(0.0f);
        x += input->GetDelta(kSlotMouse).x;
        y += input->GetDelta(kSlotMouse).y;
        z += input->GetDelta(kSlotMouse).z;
    };
    // Thirty moves of (3, -1) make 90 and -30, and the wheel turns at i = 0, 3, ..., 27, which is
    // ten times. Frames run on even i only, so the movement of an odd pass has to wait for the
    // following frame.
    for (int i = 0; i < 30; ++i) {
        headless::MoveMouse(3, -1);
        if (i % 3 == 0)
            headless::TurnWheel(kWheelStep);
        if (i % 2 == 0)
            frame();
        // Give the mouse thread a chance to sample in between.
        std::this_thread::yield();
    }
    // The last pass, i = 29, runs no frame, so its movement is still pending here. The second
    // frame collects whatever was sampled too late for the first.
    frame();
    frame();
    EXPECT_EQ(x, 90.0f);
    EXPECT_EQ(y, -30.0f);
    EXPECT_EQ(z, 10.0f * kWheelStep);
    // The cursor started at (500, 400) and moved with the mouse: 500 + 90 = 590 and 400 - 30 =
    // 370.
    EXPECT_EQ(input->GetPosition(kSlotMouse).x, 590.0f) << "the position is the cursor";
    EXPECT_EQ(input->GetPosition(kSlotMouse).y, 370.0f);
}

TEST_F(InputManagerTest, MovementOfTheFreshSampleCountsOnce) {
    ASSERT_TRUE(input->Init(false));
    HoldMouseThread();
    input->Update(0.0f);
    // Arrives between the frame's own read and the sample that follows it.
    headless::MoveMouseAfterNextRead(5, -3, kWheelStep);
    input->Update(0.0f);
    // The change flag must be set in this very frame, while the delta may still be reported by a
    // later one; hence the sum over four frames below.
    EXPECT_TRUE(Mouse().changed) << "the fresh sample moved";
    float x = input->GetDelta(kSlotMouse).x, y = input->GetDelta(kSlotMouse).y,
          z = input->GetDelta(kSlotMouse).z;
    for (int i = 0; i < 3; ++i) {
        input->Update(0.0f);
        x += input->GetDelta(kSlotMouse).x;
        y += input->GetDelta(kSlotMouse).y;
        z += input->GetDelta(kSlotMouse).z;
    }
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, -3.0f);
    EXPECT_EQ(z, float(kWheelStep));
}

TEST_F(InputManagerTest, GatheredMovementIsNotRepeatedWhileTheCursorIsOutside) {
    ASSERT_TRUE(input->Init(false));
    HoldMouseThread();
    input->Update(0.0f);
    // Leaves movement gathered by the later sample, which is still to be reported when the cursor
    // goes outside.
    headless::MoveMouseAfterNextRead(4, 0, 0);
    input->Update(0.0f);
    headless::SetCursorPosition(-50, 10);
    float x = input->GetDelta(kSlotMouse).x;
    // The total over five frames must stay 4. More would mean that the gathered movement was added
    // again in each frame outside, less that it was dropped.
    for (int i = 0; i < 4; ++i) {
        input->Update(0.0f);
        x += input->GetDelta(kSlotMouse).x;
    }
    EXPECT_EQ(x, 4.0f);
}

TEST_F(InputManagerTest, CursorPositionIsInClientPixels) {
    ASSERT_TRUE(input->Init(false));
    // No Update has run yet, so this value can only come from Init.
    EXPECT_EQ(input->GetPosition(kSlotMouse).x, 500.0f) << "read at start";
    headless::SetCursorPosition(17, 23);
    input->Update(0.0f);
    EXPECT_EQ(input->GetPosition(kSlotMouse).x, 17.0f);
    EXPECT_EQ(input->GetPosition(kSlotMouse).y, 23.0f);
    EXPECT_EQ(input->GetPosition(kSlotMouse).z, 0.0f);
    EXPECT_TRUE(cInputManager::IsCursorInClient());
    // The cursor stays at (17, 23), so only the deactivation can make the next answer false.
    application->WndProc(application->GetWindow(), eMsg::ActivateApp, 0, 0);
    EXPECT_FALSE(cInputManager::IsCursorInClient()) << "inactive";
}

TEST_F(InputManagerTest, FiveFailedReadsThenReacquisitionRestoresTheKeyboard) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    headless::SetKey(kKeyA, true);
    // Each failed read is followed by one acquire and another read. Five failures therefore give
    // six reads and five acquires within a single Update.
    headless::FailNextReads(eDeviceKind::Keyboard, 5);
    // The record is copied before and after, so reads made by Init and the first frame do not
    // count.
    headless::sInputRecord before = headless::GetInputRecord();
    input->Update(0.0f);
    headless::sInputRecord after = headless::GetInputRecord();
    EXPECT_EQ(after.keyboardReads - before.keyboardReads, 6);
    EXPECT_EQ(after.keyboardAcquires - before.keyboardAcquires, 5);
    EXPECT_TRUE(input->IsKeyPressed(kKeyA)) << "the sixth read succeeded";
}

TEST_F(InputManagerTest, FailedKeyboardReadKeepsLastFrameNotTheOneBefore) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    headless::SetKey(kKeyBackspace, true);
    input->Update(0.0f);
    ASSERT_TRUE(input->IsKeyPressed(kKeyBackspace));
    headless::SetKey(kKeyBackspace, false);
    input->Update(0.0f);
    // Six failures use up the first read and all five retries. The frame before the last still had
    // the key down, so if the states were merely swapped, that older one would come back as
    // current and look like a new press.
    headless::FailNextReads(eDeviceKind::Keyboard, 6);
    input->Update(0.0f);
    EXPECT_FALSE(input->IsKeyDown(kKeyBackspace)) << "no phantom press from two frames back";
    EXPECT_FALSE(Keys().changed);
}

TEST_F(InputManagerTest, FocusLossAndReturn) {
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    headless::SetKey(kKeyW, true);
    input->Update(0.0f);
    // Without focus the keyboard cannot be read, so the frame goes through all its retries and
    // keeps the last known state. W is then held in both states and is not a press.
    headless::SetFocused(false);
    headless::sInputRecord before = headless::GetInputRecord();
    input->Update(0.0f);
    EXPECT_EQ(headless::GetInputRecord().keyboardAcquires - before.keyboardAcquires, 5)
        << "every read is retried while the window lacks focus";
    EXPECT_FALSE(input->IsKeyPressed(kKeyW));
    headless::SetFocused(true);
    headless::SetKey(kKeyS, true);
    input->Update(0.0f);
    EXPECT_TRUE(input->IsKeyPressed(kKeyS));
    // The test never releases W itself; the first successful read after the return must replace
    // the kept state.
    EXPECT_EQ(Keys().current[kKeyW], 0) << "released while we were away";
}

TEST_F(InputManagerTest, TypedCharactersFollowShiftAndCapsLock) {
    ASSERT_TRUE(input->Init(false));
    std::u16string text;
    input->Update(0.0f);
    // With no key down the call reports false and leaves the string empty.
    EXPECT_FALSE(input->TranslateKey(text));
    EXPECT_TRUE(text.empty());

    headless::SetKey(kKeyLeftShift, true);
    headless::SetKey(kKeyA, true);
    input->Update(0.0f);
    ASSERT_TRUE(input->TranslateKey(text));
    EXPECT_EQ(text, u"A");
    input->Update(0.0f);
    ASSERT_TRUE(input->TranslateKey(text));
    // The string is replaced, not appended to; otherwise this would read "AA".
    EXPECT_EQ(text, u"A") << "once per frame while held";

    // Shift is still down, so Caps Lock cancels it and the letter turns small.
    headless::SetCapsLock(true);
    input->Update(0.0f);
    input->TranslateKey(text);
    EXPECT_EQ(text, u"a");
    headless::SetKey(kKeyLeftShift, false);
    headless::SetKey(kKey2, true);
    input->Update(0.0f);
    input->TranslateKey(text);
    // With Shift up, Caps Lock alone raises the letter and leaves the digit as it is.
    EXPECT_EQ(text, u"2A") << "key-code order";
}

TEST_F(InputManagerTest, DeactivationPausesTheMouseThreadAndDoubleClicksReachTheHandler) {
    ASSERT_TRUE(input->Init(false));
    std::vector<std::function<void()>> checks;
    // Takes the place of the game in the main loop: each active frame steps the input first and
    // then runs the check with the same index, so a check sees the messages handled before its
    // frame.
    struct cListener : cFrameListener {
        std::vector<std::function<void()>>* checks;
        size_t frame = 0;
        bool IsDeviceReady() override { return true; }
        bool Update(float) override {
            cInputManager::Instance()->Update(0.0f);
            if (frame < checks->size())
                (*checks)[frame]();
            ++frame;
            return true;
        }
        void UpdateInactive() override {}
        void Render() override {}
    } listener;
    listener.checks = &checks;
    cMouseThread* thread = input->GetMouseThread();

    // One check per active frame; the frame count shows that none ran while inactive.
    checks.push_back([&] { EXPECT_FALSE(thread->IsPaused()); });
    checks.push_back([&] { EXPECT_FALSE(thread->IsPaused()) << "resumed"; });
    // The expected codes follow the order of the messages queued below: left, middle, right.
    checks.push_back([&] { EXPECT_EQ(input->GetLastDoubleClick(), 0x200); });
    checks.push_back([&] { EXPECT_EQ(input->GetLastDoubleClick(), 0x202); });
    checks.push_back([&] { EXPECT_EQ(input->GetLastDoubleClick(), 0x201); });
    // The whole script is queued before Run. Five of the idle entries fall while the application
    // is active, one for each check; the one after the deactivation must not produce a frame.
    headless::PushIdle(1000000);
    headless::PushMessage(eMsg::ActivateApp, 0);
    headless::PushIdle(1000000); // the inactive pass waits through this
    headless::PushMessage(eMsg::Paint);
    headless::PushMessage(eMsg::ActivateApp, 1);
    headless::PushIdle(1000000);
    headless::PushMessage(eMsg::LButtonDblClk);
    headless::PushIdle(1000000);
    headless::PushMessage(eMsg::MButtonDblClk);
    headless::PushIdle(1000000);
    headless::PushMessage(eMsg::RButtonDblClk);
    headless::PushIdle(1000000);

    // Records whether the thread was already paused when the deactivation reached this listener.
    struct cPauseWatch {
        cMouseThread* thread;
        bool sawPause = false;
        void OnActivate(bool active) {
            if (!active)
                sawPause = thread->IsPaused();
        }
    } watch{thread};
    // Added after the input manager was initialised, so it is told later and can see the effect of
    // the manager's own handler.
    application->AddListener(MemberDelegate(&watch, &cPauseWatch::OnActivate));

    application->Run(&listener);
    // A larger count would mean that frames also ran while inactive, a smaller one that some
    // checks were never made.
    EXPECT_EQ(listener.frame, checks.size());
    EXPECT_TRUE(watch.sawPause) << "the input manager heard of the deactivation first";
}

TEST_F(InputManagerTest, JoysticksFillSlotsInOrder) {
    headless::SetJoystickCount(3);
    // The first of the three fails to open, so the joysticks with index 1 and 2 move up into the
    // first two slots. That is why index 1 is driven below and read from kSlotJoystick1.
    headless::FailNextOpens(eDeviceKind::Joystick, 1);
    ASSERT_TRUE(input->Init(true));
    EXPECT_NE(input->GetDevice(kSlotJoystick1), nullptr);
    EXPECT_NE(input->GetDevice(kSlotJoystick2), nullptr) << "one that failed to open leaves no gap";
    EXPECT_EQ(input->GetDevice(kSlotJoystick3), nullptr);
    EXPECT_EQ(input->GetDevice(kSlotJoystick4), nullptr);

    headless::SetJoystickAxes(1, 32767, -32768);
    headless::SetJoystickButton(1, 3, true);
    headless::SetJoystickButton(1, 20, true);
    input->Update(0.0f);
    input->Update(0.0f);
    // A reference, read again after later updates without being fetched anew, so GetState must
    // hand out storage that is updated in place.
    const sInputState& pad = input->GetState(kSlotJoystick1);
    EXPECT_EQ(pad.current[3], kHeld);
    EXPECT_EQ(pad.current[20], kHeld);
    // Entry 255 tells whether one of the first sixteen buttons is down; here button 3 raises it.
    EXPECT_EQ(pad.current[255], 1);
    // A full deflection either way counts as 10 per frame, so two updates add up to the position
    // of 20 checked below.
    EXPECT_EQ(input->GetDelta(kSlotJoystick1).x, 10.0f);
    EXPECT_EQ(input->GetDelta(kSlotJoystick1).y, -10.0f);
    EXPECT_EQ(input->GetPosition(kSlotJoystick1).x, 20.0f) << "integrated axes";

    headless::SetJoystickButton(1, 3, false);
    input->Update(0.0f);
    EXPECT_EQ(pad.current[255], 0) << "button 20 is beyond the first sixteen";

    // The third update has already brought the position to 30. The axes are never centred, so two
    // more updates would reach 50 if the lost joystick still counted.
    headless::SetJoystickAttached(1, false);
    input->Update(0.0f);
    input->Update(0.0f);
    EXPECT_EQ(input->GetPosition(kSlotJoystick1).x, 30.0f) << "a lost joystick stands still";
}

TEST_F(InputManagerTest, WithoutJoysticksTheirSlotsStayEmpty) {
    headless::SetJoystickCount(2);
    ASSERT_TRUE(input->Init(false));
    input->Update(0.0f);
    // Two joysticks are plugged in, but Init was told not to use them. The state of an empty slot
    // must still be readable and hold nothing.
    for (int slot = kSlotJoystick1; slot <= kSlotJoystick4; ++slot) {
        EXPECT_EQ(input->GetDevice(slot), nullptr);
        EXPECT_EQ(input->GetState(slot).current[255], 0);
    }
    EXPECT_EQ(headless::GetInputRecord().joystickPolls, 0);
}

TEST_F(InputManagerTest, FrameStepSkipsMissingDevices) {
    // Init reports the missing mouse and starts no mouse thread, yet the keyboard must go on
    // working and the frame step must still return true.
    headless::FailNextOpens(eDeviceKind::Mouse, 1);
    EXPECT_FALSE(input->Init(false));
    EXPECT_EQ(input->GetMouseThread(), nullptr);
    headless::SetKey(kKeyEscape, true);
    EXPECT_TRUE(input->Update(0.0f));
    EXPECT_TRUE(input->IsKeyPressed(kKeyEscape));
    EXPECT_EQ(Mouse().current[0], 0);
}

TEST_F(InputManagerTest, WithoutAKeyboardNothingIsRead) {
    // The key is down on the headless side, but with no device neither the state nor the read
    // counter may move.
    headless::FailNextOpens(eDeviceKind::Keyboard, 1);
    EXPECT_FALSE(input->Init(false));
    headless::SetKey(kKeyEscape, true);
    EXPECT_TRUE(input->Update(0.0f));
    EXPECT_FALSE(input->IsKeyDown(kKeyEscape));
    EXPECT_EQ(headless::GetInputRecord().keyboardReads, 0);
}

// Destroyed after the input manager and before the application: what the application would still call.
struct cProbe : Singletone<cProbe> {
    bool handlerCleared = false;
    // Runs while the application can still be alive but the input manager is already gone. Peek
    // may return null, so both uses are guarded.
    ~cProbe() override {
        cWin32Application* application = cWin32Application::Peek();
        handlerCleared = application && application->GetDoubleClickHandler(0).IsNull() &&
                         application->GetDoubleClickHandler(2).IsNull();
        if (application) {
            // Delivers real messages after the handlers were inspected. A hook left behind would
            // call into the destroyed input manager here.
            application->WndProc(application->GetWindow(), eMsg::LButtonDblClk, 0, 0);
            application->WndProc(application->GetWindow(), eMsg::ActivateApp, 0, 0);
        }
        // The probe no longer exists when the test looks at the result, so it is kept in a static.
        s_handlerCleared = handlerCleared;
    }
    static inline bool s_handlerCleared = false;
};

TEST_F(InputManagerTest, DestroyedWhileTheMouseIsBusyAndUnhookedFromTheApplication) {
    // Exit order input, probe, application.
    SingletoneBase::DestroyAll();
    headless::Reset();
    // The fixture created the application first; here the three are created anew in the order in
    // which they have to go.
    input = cInputManager::Create();
    cProbe::Create();
    application = cWin32Application::Create();
    sStartupInfo info;
    ASSERT_TRUE(application->CreateAppWindow(info, "zt", "Loading..."));
    application->WndProc(application->GetWindow(), eMsg::ActivateApp, 1, 0);
    headless::SetCursorPosition(500, 400);
    ASSERT_TRUE(input->Init(false));

    std::atomic<bool> done{false};
    // Keeps moving and clicking from another thread, so that input is still arriving while the
    // devices are closed and the mouse thread is stopped.
    std::thread user([&] {
        while (!done) {
            headless::MoveMouse(1, 0);
            headless::SetMouseButton(0, true);
            headless::SetMouseButton(0, false);
        }
    });
    for (int i = 0; i < 50; ++i)
        input->Update(0.0f);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(headless::GetInputRecord().devicesOpen, 0);
    // Set only after the destruction, since stopping the input earlier would leave the shutdown
    // without load. The join must come before the flag goes out of scope.
    done = true;
    user.join();
    EXPECT_TRUE(cProbe::s_handlerCleared);
}

} // namespace
