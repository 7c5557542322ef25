/*
 * Places a popup window beside a target and drives such popups from the mouse. ReadBounds must run
 * first to store the popup's extent; Place then adds an anchor offset to the target's world
 * position, corrects the result against the target and the margins, raises the sort key and shows
 * the window. On the hover side HandleInput picks the current entry and notices the mouse leaving
 * it, while Update counts the time spent there and calls Place. The two share current, elapsed and
 * shownPopup, and pinned stops both. Every popup also sits in a locked registry from construction
 * to destruction.
 */
#include "source/windows/hint_popup.h"

#include <algorithm>
#include <mutex>

#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_visual.h"

namespace {

// An empty box (nothing measured) would put +-FLT_MAX into every sum of the placement.
cBoundingBox PointIfEmpty(const cBoundingBox& box) {
    if (!box.IsEmpty())
        return box;
    return cBoundingBox(cVector3d(0.0f, 0.0f, 0.0f), cVector3d(0.0f, 0.0f, 0.0f));
}

// The popups that exist, for the tracer. Never destroyed: a popup may outlive the statics of this file.
struct sPopupRegistry {
    std::mutex lock;
    std::vector<const cHintPopup*> popups;
};
sPopupRegistry& Registry() {
    // Initialising a function-local static is thread-safe, so popups made on two threads at once
    // still get the same registry.
    static sPopupRegistry* registry = new sPopupRegistry;
    return *registry;
}

} // namespace

// ---- cHintPopup ----

cHintPopup::cHintPopup(const std::string& name, cGameObject* parent, bool attachToRoot)
    : cGameWindow(name, parent, attachToRoot) {
    // A point as anchor: until SetAnchorRect supplies a rectangle, offsets count from the target's
    // position alone.
    anchorBox = cBoundingBox(cVector3d(0.0f, 0.0f, 0.0f), cVector3d(0.0f, 0.0f, 0.0f));
    popupBox = anchorBox;
    const uint32_t* screen = cGraphics::Instance()->GetScreenRect();
    screenBox = cBoundingBox(cVector3d(static_cast<float>(screen[0]), static_cast<float>(screen[1]), 0.0f),
                             cVector3d(static_cast<float>(screen[2]), static_cast<float>(screen[3]), 0.0f));
    sPopupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // Registered after the boxes are set, because a ForEach on another thread may visit this popup
    // as soon as the lock is free, even while a derived constructor is still running.
    registry.popups.push_back(this);
}

cHintPopup::~cHintPopup() {
    sPopupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.popups.erase(std::remove(registry.popups.begin(), registry.popups.end(), this),
                          registry.popups.end());
}

// The mutex is not recursive, so `visit` must not create or delete a popup, nor call ForEach
// again.
void cHintPopup::ForEach(const std::function<void(const cHintPopup&)>& visit) {
    sPopupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    for (const cHintPopup* popup : registry.popups)
        visit(*popup);
}

void cHintPopup::OnCreate() {
    ReadBounds();
}

// The boxes are read in world coordinates but used as distances from the popup's origin, so the
// popup has to stand at the world origin when it is measured.
void cHintPopup::ReadBounds() {
    const std::vector<cGameObject*>& children = GetChildren();
    if (children.empty()) {
        ZT_LOG(1, "Hint popup %s has no content to measure", name.c_str());
        popupBox = PointIfEmpty(cBoundingBox());
        return;
    }
    cGameObject* content = children.front();
    cGameObject* box = content->node->FindChild("bbox");
    if (box) {
        box->properties.visible = false;
        box->SetJustShown(false);
        popupBox = PointIfEmpty(box->transform.GetWorldBounds());
    } else {
        popupBox = PointIfEmpty(content->transform.GetWorldBounds());
    }
}

// Adds the popup's half size to the anchor's edge, which makes the two edges meet when the popup's
// extent is centred on its origin. With anchor max y 20 and a popup from -30 to 30, code 1 gives
// 50: the popup's lower edge lies 20 above the target's position, on the anchor's edge.
cVector3d cHintPopup::GetAnchorOffset(uint32_t code) const {
    const cBoundingBox& p = popupBox;
    const cBoundingBox& a = anchorBox;
    switch (code) {
    case 1:
        return cVector3d(0.0f, a.max.y + p.max.y, 0.0f);
    case 2:
        return cVector3d(0.0f, a.min.y + p.min.y, 0.0f);
    case 16:
        return cVector3d(a.min.x + p.min.x, 0.0f, 0.0f);
    case 17:
        return cVector3d(a.min.x + p.min.x, a.max.y + p.max.y, 0.0f);
    case 18:
        return cVector3d(a.min.x + p.min.x, a.min.y + p.min.y, 0.0f);
    case 32:
        return cVector3d(a.max.x + p.max.x, 0.0f, 0.0f);
    case 33:
        return cVector3d(a.max.x + p.max.x, a.max.y + p.max.y, 0.0f);
    case 34:
        return cVector3d(a.max.x + p.max.x, a.min.y + p.min.y, 0.0f);
    // Code 0 and contradictory codes, such as 3 (above and below at once), give no offset.
    default:
        return cVector3d(0.0f, 0.0f, 0.0f);
    }
}

void cHintPopup::SetScreenMargins(float left, float bottom, float right, float top) {
    if (left >= 0.0f)
        screenBox.min.x = left;
    if (bottom >= 0.0f)
        screenBox.min.y = bottom;
    if (right >= 0.0f)
        screenBox.max.x = right;
    if (top >= 0.0f)
        screenBox.max.y = top;
}

void cHintPopup::Place(cGameObject* target) {
    uint32_t code = alignment;
    if (code != 0 && target) {
        const cBoundingBox& p = popupBox;
        const cBoundingBox& m = screenBox;
        const cVector3d t = target->transform.world.GetTranslation();
        cVector3d pos = t + GetAnchorOffset(code);
        // Fixed coordinates go in before the room test, so fixedY can itself cause the flip. A
        // flip or a move off the target works the position out afresh and drops both.
        if (fixedX >= 0.0f)
            pos.x = fixedX;
        if (fixedY >= 0.0f)
            pos.y = fixedY;

        // Example of the flip with left margin 0, target x 60, anchor from -20 to 20 and popup
        // from -50 to 50: the minimum side gives x = -10 and a left edge at -60, so the popup goes
        // to 60 + 20 + 50 = 130 instead.
        if (flipEnabled && (pos.y + p.min.y < m.min.y || pos.y + p.max.y >= m.max.y) && code != kAlignMinX) {
            // No room above or below: level with the target, on the minimum x side, else the maximum one.
            code = kAlignMinX;
            pos = t + GetAnchorOffset(code);
            if (pos.x + p.min.x < m.min.x)
                pos = cVector3d(t.x + anchorBox.max.x + p.max.x, t.y, t.z);
        }

        // Tests the popup's box at its new position against the target's world box. The masks
        // change only the horizontal side and keep the vertical bits: 33 becomes 17, and if that
        // passes the left margin, 33 again.
        if (!skipOverlapTest) {
            cBoundingBox moved = p;
            moved.min += pos;
            moved.max += pos;
            if (moved.Overlaps(target->transform.GetWorldBounds())) {
                code = (code & ~(32u | 64u | 128u)) | kAlignMinX;
                pos = t + GetAnchorOffset(code);
                if (pos.x + p.min.x < m.min.x) {
                    code = (code & ~(16u | 64u | 128u)) | kAlignMaxX;
                    const cVector3d offset = GetAnchorOffset(code);
                    pos.x = t.x + offset.x;
                    pos.y = t.y + offset.y;
                }
            }
        }

        // Moves the popup back by the amount it sticks out: with margin 0, a popup from -50 to 50
        // at x 30 has its edge at -20 and goes to x 50. Only one side per axis is corrected, so a
        // popup larger than the margins still sticks out on the other.
        if (pos.x + p.min.x < m.min.x)
            pos.x = m.min.x - p.min.x;
        else if (pos.x + p.max.x > m.max.x)
            pos.x = m.max.x - p.max.x;
        if (pos.y + p.min.y < m.min.y)
            pos.y = m.min.y - p.min.y;
        else if (pos.y + p.max.y > m.max.y)
            pos.y = m.max.y - p.max.y;

        // Only x and y follow the target; the popup keeps its own depth. extraOffset comes after
        // the clamp, so the margins are not applied to it.
        pos.z = transform.world.GetTranslation().z;
        pos += extraOffset;
        transform.SetWorldMatrix(cMatrix().Translation(pos));
    } else if (code != 0) {
        ZT_LOG(2, "Hint popup %s placed without a target; shown where it stands", name.c_str());
    }
    // What the pointer rests on is explained over everything on the screen, the story's bubbles among them,
    // although the popup hangs in a window shown before them; only the message boxes stand over it. While a
    // modal window is up elsewhere (the options over the level), the popup of a window below stays below it.
    const cGameObject* modal =
        cGameObjectManager::Exists() ? cGameObjectManager::Instance()->GetInputModal() : nullptr;
    bool inModal = modal == nullptr;
    for (const cGameObject* up = this; up && !inModal; up = up->GetParent())
        inModal = up == modal;
    // A popup already at 60 or above is skipped, so placing a raised popup again does not
    // overwrite the resting key with the raised one.
    if (inModal && sortKey < kSortKey) {
        restSortKey = sortKey;
        SetSortRecursive(kSortKey);
    } else if (!inModal && restSortKey >= 0) {
        SetSortRecursive(restSortKey);
        restSortKey = -1;
    }
    Show();
}

// ---- cHoverHint ----

cHoverHint::cHoverHint(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    NoteState();
}

void cHoverHint::NoteState() {
    // With no target under the mouse, or pinned, the update counts nothing: a level's many hints at rest
    // cost its update walk no visit.
    SetUpdateIdle(current < 0 || pinned);
}

int cHoverHint::FindEntry(const cGameObject* target) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].target == target)
            return static_cast<int>(i);
    return -1;
}

bool cHoverHint::IsUnderMouse(cGameObject* target) {
    return target && target->visual && target->visual->HitTestRay(target->GetLocalPickRay());
}

// shownPopup stays set here. FollowMouse clears it once the popup is no longer visible, and picks
// no new target before that.
void cHoverHint::HideCurrentPopup() {
    if (current >= 0 && entries[static_cast<size_t>(current)].popup)
        entries[static_cast<size_t>(current)].popup->Hide();
    current = -1;
    NoteState();
}

// Replacing in place and appending both leave the other indices alone, so `current` still names
// the same target afterwards.
void cHoverHint::SetEntry(const sEntry& entry) {
    const int found = FindEntry(entry.target);
    if (found >= 0)
        entries[static_cast<size_t>(found)] = entry;
    else
        entries.push_back(entry);
}

void cHoverHint::SetEntryPopup(cGameObject* target, cHintPopup* popup) {
    const int found = FindEntry(target);
    if (found < 0) {
        entries.push_back(sEntry{target, true, popup});
        return;
    }
    // The old popup has to be hidden before the assignment, because HideCurrentPopup reaches it
    // through the entry. While the delay is still running nothing is hidden, and Update will place
    // the new popup.
    if (found == current && shownPopup)
        HideCurrentPopup();
    entries[static_cast<size_t>(found)].popup = popup;
}

// Compares pointers only and does not touch the popup itself. shownPopup is cleared at once, since
// FollowMouse would otherwise read the visibility of a popup that is gone. The targets keep their
// entries, now without a popup.
void cHoverHint::ForgetPopup(const cHintPopup* popup) {
    if (!popup)
        return;
    if (current >= 0 && entries[static_cast<size_t>(current)].popup == popup) {
        current = -1;
        NoteState();
    }
    for (sEntry& entry : entries)
        if (entry.popup == popup)
            entry.popup = nullptr;
    if (shownPopup == popup)
        shownPopup = nullptr;
}

void cHoverHint::SetEntryEnabled(cGameObject* target, bool enabled) {
    const int found = FindEntry(target);
    if (found < 0)
        return;
    if (found == current && !enabled && shownPopup)
        HideCurrentPopup();
    entries[static_cast<size_t>(found)].enabled = enabled;
}

// The rectangle is stored in the popup, not in the entry: targets sharing a popup share it, the
// popup must be registered first, and the change counts from the next Place.
void cHoverHint::SetAnchorRect(cGameObject* target, const float box[6]) {
    const int found = FindEntry(target);
    if (found < 0 || !entries[static_cast<size_t>(found)].popup)
        return;
    entries[static_cast<size_t>(found)].popup->anchorBox =
        cBoundingBox(cVector3d(box[0], box[1], box[2]), cVector3d(box[3], box[4], box[5]));
}

void cHoverHint::ShowFor(cGameObject* target, bool pin) {
    pinned = pin;
    NoteState();
    const int found = FindEntry(target);
    // An unknown target gives -1, which would equal an unset `current`, hence the test of `found`
    // first. If a different target is current, its popup stays and normal hovering resumes.
    if (!pin) {
        // Released: the target's popup goes too.
        if (found >= 0 && found == current)
            HideCurrentPopup();
        return;
    }
    if (current >= 0 && current != found)
        HideCurrentPopup();
    if (found < 0)
        return;
    current = found;
    NoteState();
    cHintPopup* popup = entries[static_cast<size_t>(found)].popup;
    if (popup && !popup->properties.visible) {
        shownPopup = popup;
        popup->Place(target);
    }
}

// Clears the whole hover state in one step. If the mouse is still on the target and the hint is
// not pinned, the next FollowMouse picks it again and the delay starts from 0.
void cHoverHint::HidePopup() {
    if (shownPopup && shownPopup->properties.visible) {
        shownPopup->Hide();
        current = -1;
        shownPopup = nullptr;
        NoteState();
    }
}

void cHoverHint::SetEnabled(bool on) {
    if (on == properties.enabled)
        return;
    properties.SetEnabled(on);
    if (!on) {
        if (shownPopup)
            HideCurrentPopup();
        current = -1;
        NoteState();
    }
}

bool cHoverHint::HandleInput() {
    // FollowMouse changes `current` at several exits, so the idle state is refreshed once here;
    // otherwise a newly found target would get no updates to count its delay.
    const bool blocks = FollowMouse();
    NoteState();
    return blocks;
}

// Takes one step a call: a target left in this call is dropped, and the search for the next one
// waits for a later call.
bool cHoverHint::FollowMouse() {
    if (pinned)
        return false;
    if (shownPopup) {
        if (current >= 0) {
            cGameObject* target = entries[static_cast<size_t>(current)].target;
            // A target hidden with its parent (a page switched away) takes its popup with it.
            if (target->properties.visibleInTree && IsUnderMouse(target)) {
                // Something else hid the popup while the mouse stayed. `current` and `elapsed` are
                // kept, so with the delay already over the next Update places it again.
                if (!shownPopup->properties.visible)
                    shownPopup = nullptr;
            } else {
                HideCurrentPopup();
            }
        } else if (!shownPopup->properties.visible) {
            shownPopup = nullptr;
        }
        return false;
    }
    if (current >= 0) {
        if (!IsUnderMouse(entries[static_cast<size_t>(current)].target))
            current = -1;
        return false;
    }
    // The first match wins, so where targets overlap the earlier entry gets the hint.
    for (size_t i = 0; i < entries.size(); ++i) {
        const sEntry& entry = entries[i];
        if (entry.enabled && entry.target && entry.target->properties.visibleInTree &&
            IsUnderMouse(entry.target)) {
            current = static_cast<int>(i);
            elapsed = 0.0f;
            break;
        }
    }
    return false;
}

void cHoverHint::Update(float dt) {
    cGameObject::Update(dt);
    if (current < 0 || pinned)
        return;
    // With a delay of 1 and steps of 0.25 the fourth update places the popup. The shownPopup test
    // keeps later updates from placing it again.
    elapsed += dt;
    const sEntry& entry = entries[static_cast<size_t>(current)];
    if (elapsed >= delay && !shownPopup && entry.popup) {
        shownPopup = entry.popup;
        shownPopup->Place(entry.target);
    }
}
