#pragma once
// Real sound for tests: SDL's disk audio driver writing what it plays into a file, under the headless
// application window activated as the game's is, so the sound manager made next opens the SDL device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sources/win32/application.h"
#include "tests/support/sound_fixtures.h"

namespace test {

// Makes a fresh folder (removed by the caller) whose file "out.raw" (`path`) receives the output, and the
// active application window. The caller resets the audio backend at the end.
inline ::testing::AssertionResult OpenDiskAudio(std::string& folder, std::string& path) {
    folder = MakeTempFolder();
    if (folder.empty())
        return ::testing::AssertionFailure() << "no temporary folder";
    path = folder + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::SetAudioBackendForTests(platform::eBackend::Sdl);
    cWin32Application* app = cWin32Application::Create();
    sStartupInfo info;
    if (!app->CreateAppWindow(info, "zt", "zt"))
        return ::testing::AssertionFailure() << "no application window";
    app->WndProc(app->GetWindow(), platform::eMsg::ActivateApp, 1, 0);
    return ::testing::AssertionSuccess();
}

} // namespace test
