#include "game/run_game.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "source/Archiver/archiver.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/dsound/sound_resource.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/script/script_resource.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/text_manager.h"

namespace {

// Whether the command line holds the word itself (not merely a word containing it).
bool HasCommandWord(const char* commandLine, const char* word) {
    std::istringstream words(commandLine ? commandLine : "");
    std::string found;
    while (words >> found) {
        if (found == word)
            return true;
    }
    return false;
}

// "-pack": writes the "data" and "localization" groups as archives beside them. Returns the exit code.
int PackGroups(bool compress) {
    cResourceManager* manager = cResourceManager::Instance();
    // Every type the groups hold is known before they are mounted, as in a normal start: a declared
    // scene or text table would otherwise be packed as empty data, and scripts, sounds and motions would
    // lose their type in the archive. The scene manager also brings the object factory that reading
    // scene descriptions needs.
    cGameObjectManager::Instance();
    cTextManager::RegisterResourceType();
    RegisterScriptResourceType();
    RegisterSoundResources(manager);
    manager->GetGroup("data");
    manager->GetGroup("localization");
    manager->GetGroup("splash");
    int mode = compress ? kPackDefault : kPackRaw;
    bool packed = manager->PackGroupToFile("data", "my_data", mode);
    packed = manager->PackGroupToFile("localization", "my_localization", mode) && packed;
    return packed ? 0 : 1;
}

// Until the game object exists the loop keeps the window alive, reads the input and clears the picture to
// opaque black every frame; the window manager's close button ends the program. With ZT_INPUT_TRACE set,
// every change of the input slots is printed, so that input can be checked from outside.
class cIdleFrameListener : public cFrameListener {
public:
    cIdleFrameListener() : m_trace(std::getenv("ZT_INPUT_TRACE") != nullptr) {}
    bool IsDeviceReady() override { return cGraphics::IsDeviceOk(); }
    bool Update(float dt) override {
        cInputManager* input = cInputManager::Instance();
        input->Update(dt);
        if (m_trace && !m_ready) {
            // Making the device can take a while: input sent before this line may not be seen.
            m_ready = true;
            std::printf("input: ready\n");
            std::fflush(stdout);
        }
        if (m_trace)
            Trace(*input);
        return true;
    }
    void UpdateInactive() override {}
    void Render() override {
        cGraphics* graphics = cGraphics::Instance();
        graphics->BeginFrame();
        graphics->EndFrame();
    }

private:
    void Trace(cInputManager& input) {
        const sInputState& keys = input.GetState(kSlotKeyboard);
        for (int k = 0; k < sInputState::kSize; ++k)
            if (keys.current[k] != keys.previous[k])
                std::printf("input: key 0x%02x %s\n", k, keys.current[k] ? "down" : "up");
        const sInputState& mouse = input.GetState(kSlotMouse);
        const sInputVector& cursor = input.GetPosition(kSlotMouse);
        for (int b = 0; b < platform::kMouseButtons; ++b)
            if (mouse.current[b] != mouse.previous[b])
                std::printf("input: button %d %s at %.0f %.0f\n", b, mouse.current[b] ? "down" : "up",
                            cursor.x, cursor.y);
        const sInputVector& delta = input.GetDelta(kSlotMouse);
        if (delta.z != 0.0f)
            std::printf("input: wheel %.0f\n", delta.z);
        std::u16string text;
        if (keys.HasChanged() && input.TranslateKey(text))
            std::printf("input: text %s\n", WideToUtf8(text).c_str());
        std::fflush(stdout);
    }

    bool m_trace;
    bool m_ready = false;
};

} // namespace

std::string BuildVersionString() {
    // __DATE__ is "Mmm dd yyyy" with a space before a one-digit day, as the version line wants.
    return std::string(__DATE__) + " " + __TIME__;
}

bool CreateWindowAndServices(const sStartupInfo& info) {
    cWin32Application* application = cWin32Application::Create();
    if (!application->CreateAppWindow(info, "zt", "Loading..."))
        return false;
    // Graphics (which makes the resource manager) before input: the order of creation is also the order
    // of the activation listeners and of destruction. Input opened later still reads the window's focus
    // and cursor as they are then.
    cGraphics* graphics = cGraphics::Create();
    const uint32_t screen[4] = {0, 0, 1024, 768};
    graphics->SetScreenRect(screen);
    if (!graphics->CreateDevice(graphics->GetRequestedMode()))
        return false;
    graphics->InitShaders(0x200, 0x200);
    cInputManager::Create()->Init(false);
    return true;
}

int RunGame(const sStartupInfo& info) {
    // The short name comes first: it names the settings folder and file.
    cConfig* config = cConfig::Create();
    config->SetValue("short_name", "zt");
    config->Load();
    cLog::Create()->Open();
    ZT_LOG(0, "Version: %s\n", BuildVersionString().c_str());
    // The settings load before the log opens: a damaged file is reported again where the player finds it.
    std::string settingsReport = config->GetLoadReport();
    if (!settingsReport.empty())
        ZT_LOG(2, "%s", settingsReport.c_str());

    // Packing needs neither the window nor the game, and leaves the settings unsaved.
    if (HasCommandWord(info.commandLine, "-pack")) {
        int result = PackGroups(HasCommandWord(info.commandLine, "-compress"));
        SingletoneBase::DestroyAll();
        return result;
    }

    if (CreateWindowAndServices(info)) {
        cIdleFrameListener listener;
        cWin32Application::Instance()->Run(&listener);
    }
    config->Save();
    SingletoneBase::DestroyAll();
    return 0;
}
