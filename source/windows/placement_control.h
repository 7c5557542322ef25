#pragma once
// The game panel's record of what the player is placing: the mode (a building, roads, demolition), the
// pushed build button, and the half-transparent template of the chosen building that follows the mouse over
// the island. Entering a mode fires the panel's "on_build", leaving it "on_cancel_build"; the level listens
// to both and reads the mode, the chosen type and the preview every frame while the player places.

#include <cstdint>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/vector3d.h"

class cGameObject;
struct cBuildingType;

class cPlacementControl {
public:
    enum eMode : int32_t { kNone = 0, kBuild = 1, kRoad = 2, kDemolish = 3 };

    // Where an unused preview and the templates wait, out of sight.
    static const cVector3d kParked;
    // The depth the preview is drawn at: in front of the island and its buildings.
    static constexpr float kPreviewDepth = -1200.0f;
    static constexpr float kPreviewAlpha = 0.5f;

    // Builds the templates under the owner (the game panel), whose events it fires. Once.
    void Setup(cGameObject* owner);
    // The button drawn pressed; its page takes no clicks meanwhile. Null releases the pressed one.
    void SetPushedButton(cGameObject* button);
    // Mode 1 places the building named like the button (refused, with a log line, when there is no template
    // of that name: false); modes 2 and 3 toggle roads and demolition; any other value is stored as it is.
    bool SetMode(cGameObject* button, int32_t newMode);
    // Moves the preview so that its origin stands at the position (x, y), in front of the island.
    void PlacePreview(const cVector3d& position);
    // Leaves any mode: normal cursor, preview parked and forgotten, "on_cancel_build", button released.
    void Cancel();
    // The same without the event, for a panel shown afresh: nothing of an earlier level's placement stays
    // drawn, and the cursor is the normal one.
    void Reset();

    // The template of that name, or null.
    cGameObject* FindTemplate(const std::string& name) const;

    // The panel's object "buildings" holding the templates; null before Setup.
    cGameObject* holder = nullptr;
    std::vector<cGameObject*> templates;
    int32_t mode = kNone;
    // The preview's world box when it was chosen.
    cBoundingBox previewBox;
    const cBuildingType* chosenType = nullptr;
    cGameObject* preview = nullptr;
    cGameObject* pushedButton = nullptr;

private:
    void Fire(const char* eventName);
    // Hides a preview and puts it back with the other templates.
    static void Park(cGameObject* object);
    static void SetCursor(const char* name);
    void Toggle(int32_t toggled, const char* cursor);

    cGameObject* m_owner = nullptr;
};
