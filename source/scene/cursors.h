#pragma once
// What the game's configuration and frame need of the mouse cursor: cursors declared by name with a model
// and a hotspot, advanced and drawn once a frame. The cursor manager implements it and makes itself the
// current one; while none is current the configuration's cursors are not declared and none is drawn.

#include <string>

class cCursors {
public:
    cCursors() = default;
    // A current object stops being current when it goes.
    virtual ~cCursors();
    cCursors(const cCursors&) = delete;
    cCursors& operator=(const cCursors&) = delete;

    // The cursor of that name draws the model of that name; an existing cursor gets the new model.
    virtual void AddCursor(const std::string& name, const std::string& model) = 0;
    // Where the cursor's picture sits against the mouse position.
    virtual void SetHotspot(const std::string& name, float x, float y, float z) = 0;
    virtual void Update(float dt) = 0;
    // After the scene, before the frame-rate overlay.
    virtual void Draw() = 0;

    // Main thread only. Null while no cursor manager exists.
    static cCursors* GetCurrent();
    static void SetCurrent(cCursors* cursors);
};
