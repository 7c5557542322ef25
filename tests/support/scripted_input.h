#pragma once
// The input manager on the headless devices, for scene and window tests that press keys and click: the
// application is active and the mouse thread idles, so each Step samples the scripted state once.

#include "platform/headless.h"
#include "platform/input.h"
#include "source/input_manager.h"
#include "sources/win32/application.h"

namespace test {

class cScriptedInput {
public:
    // Needs the application window.
    cScriptedInput() {
        cWin32Application* application = cWin32Application::Instance();
        application->WndProc(application->GetWindow(), platform::eMsg::ActivateApp, 1, 0);
        input = cInputManager::Create();
        ok = input->Init(false);
        input->OnApplicationActivate(false);
        // Clicks outside the client area are not taken.
        platform::headless::SetCursorPosition(10, 10);
        input->Update(0.0f);
    }

    // One frame of input.
    void Step() { input->Update(0.0f); }
    // Presses or releases, then takes the frame.
    void Key(uint8_t key, bool down) {
        platform::headless::SetKey(key, down);
        Step();
    }
    // Takes frames until the change shows (the press is sampled by the frame after it), so the last frame
    // is the one in which it happened.
    void Button(int button, bool down) {
        platform::headless::SetMouseButton(button, down);
        for (int frame = 0; frame < 4; ++frame) {
            Step();
            if ((input->GetState(kSlotMouse).current[button] != 0) == down)
                return;
        }
    }
    void Cursor(int x, int y) {
        platform::headless::SetCursorPosition(x, y);
        Step();
    }

    cInputManager* input = nullptr;
    bool ok = false;
};

} // namespace test
