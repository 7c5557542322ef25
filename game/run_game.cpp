#include "game/run_game.h"

#include "source/singleton.h"

namespace {

// Until the game object exists the loop only keeps the window alive: nothing is drawn, and the window
// manager's close button ends the program.
class cIdleFrameListener : public cFrameListener {
public:
    bool IsDeviceReady() override { return true; }
    bool Update(float) override { return true; }
    void UpdateInactive() override {}
    void Render() override {}
};

} // namespace

int RunGame(const sStartupInfo& info) {
    cWin32Application* application = cWin32Application::Create();
    if (!application->CreateAppWindow(info, "zt", "Loading...")) {
        SingletoneBase::DestroyAll();
        return 0;
    }
    application->SetWindowMode(0, 0, 1024, 768, false);
    cIdleFrameListener listener;
    application->Run(&listener);
    SingletoneBase::DestroyAll();
    return 0;
}
