/*
 * Tracks whether the player is building, laying roads or demolishing, and keeps the pushed button,
 * the cursor and the preview in step with that. Setup has to run first: it creates the hidden
 * templates that SetMode later matches against the button's name. The chosen template itself
 * becomes the preview, not a copy, so it is shown, moved by PlacePreview and parked again, but not
 * created or deleted for a placement. Cancel and Reset both drop the choice, and only Cancel tells
 * the owner.
 */
#include "source/windows/placement_control.h"

#include "game/building_manager.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/game_object.h"
#include "source/scene/scene_resource.h"

const cVector3d cPlacementControl::kParked(-1000.0f, -1000.0f, 1000.0f);

namespace {

cMatrix Translation(const cVector3d& position) {
    cMatrix m;
    m.Translation(position);
    return m;
}

void ShowButtonIndicator(cGameObject* button, const char* name, bool on) {
    if (!button)
        return;
    if (cGameObject* indicator = button->node->FindChild(name))
        indicator->SetVisible(on);
}

void EnablePage(cGameObject* button, bool on) {
    if (button && button->GetParent())
        button->GetParent()->properties.SetEnabled(on);
}

} // namespace

void cPlacementControl::Setup(cGameObject* owner) {
    // The owner is replaced on each call but the holder is built once, so a second Setup only
    // redirects the events.
    m_owner = owner;
    if (holder)
        return;
    holder = cGameObject::CreateHolder("buildings", owner);
    cResourceRef<cSceneResource> scene("buildings");
    if (scene)
        holder->CreateChildren(scene->GetRoot());
    else
        ZT_LOG(1, "No scene \"buildings\": nothing can be chosen to build");
    // The holder is moved as a whole, which takes all templates out of sight together. Park relies
    // on this.
    holder->transform.SetLocal(Translation(kParked));
    // Without the scene this list is empty, and SetMode then refuses every kBuild.
    templates = holder->GetChildren();
    // The templates show only the building itself: none of the signs a placed building may carry.
    static const char* const kHidden[] = {"lux",     "builds",  "parent",  "info",    "not_owned", "sales",
                                          "cost",    "range_1", "range_2", "range_3", "light"};
    for (cGameObject* object : templates) {
        object->SetVisible(false);
        for (const char* name : kHidden)
            if (cGameObject* child = object->node->FindChild(name))
                child->SetVisible(false);
    }
}

cGameObject* cPlacementControl::FindTemplate(const std::string& name) const {
    for (cGameObject* object : templates)
        if (object->name == name)
            return object;
    return nullptr;
}

void cPlacementControl::SetPushedButton(cGameObject* button) {
    if (button == pushedButton)
        return;
    // The old button is released before the new one is pressed. Both may share a page, and the
    // other order would leave that page enabled.
    ShowButtonIndicator(pushedButton, "push", false);
    EnablePage(pushedButton, true);
    if (button) {
        ShowButtonIndicator(button, "push", true);
        EnablePage(button, false);
    }
    pushedButton = button;
}

bool cPlacementControl::SetMode(cGameObject* button, int32_t newMode) {
    if (newMode == kBuild) {
        // Looked up before anything changes, so a refused call leaves the mode, button, cursor and
        // preview as they were.
        cGameObject* chosen = button ? FindTemplate(button->name) : nullptr;
        if (!chosen) {
            ZT_LOG(1, "Nothing to place for \"%s\": there is no building of that name; the mode stays %d",
                   button ? button->name.c_str() : "", mode);
            return false;
        }
        SetPushedButton(button);
        SetCursor("cursor");
        // Switching straight from one building to another: the old template goes back out of sight.
        if (preview && preview != chosen)
            Park(preview);
        preview = chosen;
        preview->SetVisible(true);
        preview->transform.SetColour(sColor(1.0f, 1.0f, 1.0f, kPreviewAlpha));
        // The preview's transforms are brought up to date first, because previewBox is taken from
        // its world bounds.
        cGameObject::UpdateTransformsFrom(preview);
        previewBox = preview->transform.GetWorldBounds();
        chosenType = cBuildingManager::Instance()->FindType(button->name);
        // The preview and chosenType are already set here, but mode still has its former value;
        // Toggle fires in the same order.
        Fire("on_build");
        mode = kBuild;
        return true;
    }
    SetPushedButton(button);
    if (newMode == kRoad)
        Toggle(kRoad, "road");
    else if (newMode == kDemolish)
        Toggle(kDemolish, "demolish");
    else
        mode = newMode;
    return true;
}

// Choosing the active mode again ends it: kRoad during kRoad gives kNone, while kDemolish during
// kRoad switches over with another "on_build".
void cPlacementControl::Toggle(int32_t toggled, const char* cursor) {
    if (mode == toggled) {
        SetCursor("cursor");
        Fire("on_cancel_build");
        mode = kNone;
    } else {
        SetCursor(cursor);
        Fire("on_build");
        mode = toggled;
    }
}

// The z of the position is ignored in favour of kPreviewDepth.
void cPlacementControl::PlacePreview(const cVector3d& position) {
    if (!preview)
        return;
    // The placed building stands with its origin on the footprint's centre: so does its preview.
    preview->transform.SetWorldMatrix(Translation(cVector3d(position.x, position.y, kPreviewDepth)));
}

void cPlacementControl::Cancel() {
    // Keeps a second Cancel from sending "on_cancel_build" when nothing is active.
    if (mode == kNone)
        return;
    SetCursor("cursor");
    mode = kNone;
    if (preview)
        Park(preview);
    preview = nullptr;
    chosenType = nullptr;
    // A listener already finds kNone and no preview here, but the button is released only
    // afterwards.
    Fire("on_cancel_build");
    SetPushedButton(nullptr);
}

// There is no early return: even in kNone a button still drawn pressed is released.
void cPlacementControl::Reset() {
    mode = kNone;
    if (preview)
        Park(preview);
    preview = nullptr;
    chosenType = nullptr;
    SetPushedButton(nullptr);
    SetCursor("cursor");
}

void cPlacementControl::Park(cGameObject* object) {
    object->SetVisible(false);
    // The template loses its own offset and so returns to where Setup put the holder.
    object->transform.SetLocal(cMatrix());
}

void cPlacementControl::SetCursor(const char* name) {
    if (cCursorManager* cursors = cCursorManager::Peek())
        cursors->SetCursor(name);
}

void cPlacementControl::Fire(const char* eventName) {
    if (m_owner)
        m_owner->FireEvent(eventName);
}
