#pragma once
// The mouse cursor. Normally a small model (the model cursor) drawn over the frame at the mouse position
// through a camera of its own while the window shows no cursor; hidden, the window's arrow takes its
// place; in system mode (low quality) the window's arrow is the cursor and nothing is drawn. Cursors are
// declared by name with a model and a hotspot (the game's configuration does it) and selected by name.
//
// Created once by the run function, before the game object reads its configuration:
// `cCursorManager::Create()`; it makes itself the current cursors of the frame (cCursors::GetCurrent) and
// stops being so when it goes with the other singletons. Main thread only.

#include <map>
#include <string>

#include "source/directx/camera.h"
#include "source/directx/model_instance.h"
#include "source/scene/cursors.h"
#include "source/singleton.h"
#include "source/vector3d.h"

class cCursorManager : public cCursors, public Singletone<cCursorManager> {
public:
    cCursorManager();
    ~cCursorManager() override;

    // The camera: orthographic over the graphics' screen rectangle, depth 1 to 2000, from (0, 0, -1000)
    // towards the origin. Run again once the device exists; an empty screen keeps the last projection.
    void SetupCamera();
    // An unknown model leaves the cursor without a picture (logged).
    void AddCursor(const std::string& name, const std::string& model) override;
    void SetHotspot(const std::string& name, float x, float y, float z) override;
    // Selects the cursor of that name; a cursor without a hotspot keeps the previous offset, and a name of
    // no cursor changes nothing but the name.
    void SetCursor(const std::string& name);
    // Shows or hides the cursor: the window's arrow in system mode and while hidden, the model otherwise.
    void Show(bool on);
    // The window's arrow instead of the model cursor (the "system_cursor" setting).
    void SetHidden(bool on);
    // The window's arrow as the only cursor (the low-quality option).
    void SetSystemMode(bool on);
    // Advances the model cursor's animation.
    void Update(float dt) override;
    // Over the frame, after the scene: the model cursor at the mouse, moved by its hotspot, unlit and
    // without depth. The cursor's camera stays current.
    void Draw() override;

    const std::string& GetCurrentName() const { return currentName; }
    cModelInstance* GetCurrentModel() const { return currentModel; }
    const cVector3d& GetCurrentHotspot() const { return currentHotspot; }
    const cCamera& GetCamera() const { return camera; }
    bool IsShown() const { return shown; }
    bool IsHidden() const { return hidden; }
    bool IsSystemMode() const { return systemMode; }

private:
    // The window's cursor: the arrow when on, none otherwise.
    static void ShowWindowArrow(bool on);

    std::map<std::string, cModelInstance> models;
    std::map<std::string, cVector3d> hotspots;
    cModelInstance* currentModel = nullptr;
    cVector3d currentHotspot;
    cCamera camera;
    std::string currentName;
    bool shown = false;
    bool systemMode = false;
    bool hidden = false;
};
