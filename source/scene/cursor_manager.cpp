#include "source/scene/cursor_manager.h"

#include "source/color.h"
#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/resource/resource_manager.h"
#include "source/scene/model_visual.h"
#include "sources/win32/application.h"

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 2000.0f;
constexpr float kEyeDistance = 1000.0f;

} // namespace

cCursorManager::cCursorManager() {
    SetupCamera();
    cCursors::SetCurrent(this);
}

cCursorManager::~cCursorManager() {
    currentModel = nullptr;
    models.clear();
}

void cCursorManager::SetupCamera() {
    const cGraphics* graphics = cGraphics::Peek();
    const uint32_t* screen = graphics ? graphics->GetScreenRect() : nullptr;
    if (!screen || screen[2] == 0 || screen[3] == 0) {
        ZT_LOG(1, "Cursor camera: no screen rectangle yet, the projection stays as it was");
    } else {
        camera.SetOrtho(0.0f, 0.0f, static_cast<float>(screen[2]), static_cast<float>(screen[3]), kNear,
                        kFar);
    }
    cMatrix eye;
    eye.Translation(cVector3d(0.0f, 0.0f, -kEyeDistance));
    eye.LookAt(cVector3d(0.0f, 0.0f, 0.0f));
    camera.SetTransform(eye);
}

void cCursorManager::AddCursor(const std::string& name, const std::string& model) {
    cResourceRef<cModelResource> resource(model);
    if (!resource)
        ZT_LOG(2, "Cursor %s: no model %s, it draws nothing", name.c_str(), model.c_str());
    models[name].SetModel(resource);
}

void cCursorManager::SetHotspot(const std::string& name, float x, float y, float z) {
    hotspots[name] = cVector3d(x, y, z);
}

void cCursorManager::SetCursor(const std::string& name) {
    currentName = name;
    // In system mode the window's arrow stays: the platform has no other system cursor to name.
    if (systemMode)
        return;
    auto model = models.find(name);
    if (model == models.end())
        return;
    currentModel = &model->second;
    auto hotspot = hotspots.find(name);
    if (hotspot != hotspots.end())
        currentHotspot = hotspot->second;
}

void cCursorManager::ShowWindowArrow(bool on) {
    cWin32Application* application = cWin32Application::Peek();
    if (application)
        application->SetCursor(on ? application->GetArrowCursor() : nullptr);
}

void cCursorManager::Show(bool on) {
    shown = on;
    // The model cursor replaces the window's own; in system mode and while hidden the arrow is the cursor,
    // so a shown cursor is never left without one.
    ShowWindowArrow(on && (systemMode || hidden));
}

void cCursorManager::SetHidden(bool on) {
    hidden = on;
    Show(shown);
}

void cCursorManager::SetSystemMode(bool on) {
    if (on == systemMode)
        return;
    systemMode = on;
    SetCursor(currentName);
    Show(shown);
}

void cCursorManager::Update(float dt) {
    if (!systemMode && currentModel)
        AdvanceModelAnimation(*currentModel, dt);
}

void cCursorManager::Draw() {
    if (systemMode || !shown || hidden || !currentModel)
        return;
    // Peek: the cursor must not make the graphics; without them nothing is drawn.
    cGraphics* graphics = cGraphics::Peek();
    if (!graphics)
        return;
    float ray[6];
    camera.GetCursorPickRay(ray);
    // Remembered before the camera, which sets a depth state of its own.
    const bool depth = graphics->IsDepthOn();
    const bool lighting = graphics->IsLighting();
    camera.Apply();
    cMatrix world;
    world.Translation(cVector3d(ray[0] + currentHotspot.x, ray[1] + currentHotspot.y, 0.0f));
    cGraphics::SetWorldTransform(world);
    graphics->SetDepthEnabled(false);
    graphics->SetLighting(false);
    currentModel->Render(sColor(1.0f, 1.0f, 1.0f, 1.0f));
    graphics->SetDepthEnabled(depth);
    graphics->SetLighting(lighting);
}
