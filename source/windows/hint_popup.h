#pragma once
// Small windows shown next to things on the screen. A hint popup places itself beside a target by an
// alignment code, flips to another side when it would leave the screen or cover its target, stays inside
// the screen margins and shows itself. A hover hint watches targets and, once the mouse has rested on one
// for a delay, places the popup registered for it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/windows/game_window.h"

class cHintPopup : public cGameWindow {
public:
    // Alignment codes: the low four bits choose the vertical side (1 above the target's maximum y, 2 below
    // its minimum y, 0 level), the bits 16 and 32 the horizontal one (16 the minimum x side, 32 the maximum
    // x side, 0 level). 0 shows the popup where it stands.
    enum : uint32_t {
        kAlignMaxY = 1,
        kAlignMinY = 2,
        kAlignMinX = 16,
        kAlignMaxX = 32,
    };

    // The draw order's sort key a popup takes when placed: over the windows and the story's bubbles (0), the
    // results (50) among them, under the message and question boxes (100 and 200).
    static constexpr int kSortKey = 60;

    cHintPopup(const std::string& name, cGameObject* parent, bool attachToRoot);
    ~cHintPopup() override;

    // Calls `visit` with every popup that exists, under the lock that their making and deleting take: the
    // loading thread builds some of them while the main thread's tracer reads them.
    static void ForEach(const std::function<void(const cHintPopup&)>& visit);

    // Measures the popup: see ReadBounds.
    void OnCreate() override;
    // The content is the first child; its child "bbox" is hidden and its world box becomes the popup's
    // extent, else the content's own world box is. Without content (or with an empty box) the extent is
    // the point at the origin.
    void ReadBounds();
    // Positions the popup for the target and shows it.
    virtual void Place(cGameObject* target);
    cVector3d GetAnchorOffset(uint32_t code) const;
    // Each value of 0 or more replaces that side of the margins (min x, min y, max x, max y).
    void SetScreenMargins(float left, float bottom, float right, float top);

    uint32_t alignment = kAlignMaxX | kAlignMaxY;
    // The sort key the popup had before it was raised over the screen, -1 while it is not raised.
    int restSortKey = -1;
    // The popup's extent around its origin.
    cBoundingBox popupBox;
    // The target's extent around the target's position.
    cBoundingBox anchorBox;
    // The margins the popup stays within.
    cBoundingBox screenBox;
    // 0 or more replaces that coordinate of the computed position.
    float fixedX = -1.0f;
    float fixedY = -1.0f;
    cVector3d extraOffset;
    bool skipOverlapTest = true;
    bool flipEnabled = true;
};

class cHoverHint : public cGameObject {
public:
    struct sEntry {
        cGameObject* target = nullptr;
        bool enabled = true;
        cHintPopup* popup = nullptr;
    };

    cHoverHint(const std::string& name, cGameObject* parent);

    // Follows the mouse over the targets; never blocks the subtree.
    bool HandleInput() override;
    // Counts the rest on the current target and places its popup once the delay is over.
    void Update(float dt) override;

    // Replaces the entry of the same target, or appends it.
    void SetEntry(const sEntry& entry);
    void SetEntryPopup(cGameObject* target, cHintPopup* popup);
    // The popup is going: no entry offers it any more, and it is no longer the one shown.
    void ForgetPopup(const cHintPopup* popup);
    // A target without an entry is ignored.
    void SetEntryEnabled(cGameObject* target, bool enabled);
    // box: minimum x, y, z, then maximum x, y, z; becomes the anchor box of the target's popup.
    void SetAnchorRect(cGameObject* target, const float box[6]);
    // With pin, shows the target's popup at once and freezes the hint until called again without, which
    // hides the target's popup when it is the one shown.
    void ShowFor(cGameObject* target, bool pin);
    void HidePopup();
    void SetEnabled(bool on);

    const std::vector<sEntry>& GetEntries() const { return entries; }
    // The entry the mouse is on, or null.
    const sEntry* GetCurrent() const {
        return current >= 0 ? &entries[static_cast<size_t>(current)] : nullptr;
    }

    float delay = 1.0f;
    float elapsed = 0.0f;
    std::vector<sEntry> entries;
    // Index into entries; -1 for none (appending may move the entries).
    int current = -1;
    cHintPopup* shownPopup = nullptr;
    bool pinned = false;

private:
    int FindEntry(const cGameObject* target) const;
    // HandleInput's work: the current target follows the mouse.
    bool FollowMouse();
    // The update's idle state follows current and pinned: told after every change of them.
    void NoteState();
    // The target's visual takes the mouse pick ray.
    static bool IsUnderMouse(cGameObject* target);
    void HideCurrentPopup();
};
