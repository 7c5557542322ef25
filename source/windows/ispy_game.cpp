/*
 * Plays a round of the hidden-object game, from pairing things with slots to the "win" clip. The
 * constructor builds the slot records, Show resets them for a new round, and HandleInput hands a
 * click on a thing to Find. Find queues a flight for the copy and fades for the thing and its
 * outline; Update steps both queues and ends the round when they are empty and no thing is left.
 * The enabled flag of pictureItem records what is still to be found, so these methods have to
 * agree on it.
 */
#include "source/windows/ispy_game.h"

#include <algorithm>

#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/windows/dialog_manager.h"

namespace {

const char* const kEffectClip = "ispy_sfx";

// Works in world space, so a thing in the picture and an item in a slot can share coordinates
// although their parents differ.
void PlaceAt(cGameObject* object, const cVector3d& position) {
    cMatrix placed;
    placed.Translation(position);
    object->transform.SetWorldMatrix(placed);
}

void SetAlpha(cGameObject* object, float alpha) {
    object->transform.SetColour(sColor(1.0f, 1.0f, 1.0f, alpha));
}

// Steps every record, dropping the finished ones in order.
template <class T, class F> void StepAll(std::vector<T>& records, float dt, F step) {
    // The step's result doubles as the removal test: true drops the record, false keeps it for the
    // next frame.
    records.erase(std::remove_if(records.begin(), records.end(), [&](T& record) { return step(record, dt); }),
                  records.end());
}

} // namespace

bool IspyFlyStep(sIspyFlight& flight, float dt) {
    // Time does not run while either clip plays, so the flight gets its full length afterwards. A
    // flight without an effect starts at once.
    if (flight.effect && (flight.effect->motions->IsNamedMotionPlaying(kEffectClip) ||
                          flight.effect->animations->IsAnimationPlaying(kEffectClip)))
        return false;
    flight.elapsed += dt;
    // Ends exactly on the target instead of overshooting: steps of 0.2 s give 0.2, 0.4, then 0.6,
    // which is past 0.5.
    if (flight.elapsed >= cIspyGame::kFlightTime) {
        PlaceAt(flight.object, flight.target);
        return true;
    }
    // Stays below 1 here: 0.2 s gives 0.4, so a flight from x 100 to x 200 stands at 140.
    const float t = flight.elapsed / cIspyGame::kFlightTime;
    PlaceAt(flight.object, cVector3d(flight.start.x + (flight.target.x - flight.start.x) * t,
                                     flight.start.y + (flight.target.y - flight.start.y) * t,
                                     flight.start.z + (flight.target.z - flight.start.z) * t));
    return false;
}

bool IspyFadeStep(sIspyFade& fade, float dt) {
    fade.elapsed += dt;
    // After 0.1 s the alpha is 0.75. At exactly 0.4 s it is 0, but the record ends one step later.
    if (fade.elapsed <= cIspyGame::kFadeTime) {
        SetAlpha(fade.object, 1.0f - fade.elapsed / cIspyGame::kFadeTime);
        return false;
    }
    SetAlpha(fade.object, 0.0f);
    fade.object->SetVisible(false);
    return true;
}

cIspyGame::cIspyGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
                     cGameObject* parent)
    : cMiniGame(sceneName, script, callbackName, parent) {
    cGameObject* back = node->FindChild("back");
    cGameObject* inventory = node->FindChildByPath("back/interface/inventory");
    if (!back || !inventory) {
        ZT_LOG(1, "Hidden-object game %s has no \"back/interface/inventory\": nothing to find", sceneName.c_str());
        return;
    }
    cResourceRef<cSceneResource> effectScene("ispy_sfx");
    for (cGameObject* slotObject : inventory->GetChildren()) {
        sSlot slot;
        slot.slot = slotObject;
        // The slot's name is the key that pairs it with its thing in the picture.
        slot.pictureItem = back->node->FindChild(slotObject->name);
        slot.item = slotObject->node->FindChild("item");
        slot.contour = slotObject->node->FindChild("contour");
        if (!slot.pictureItem || !slot.item) {
            ZT_LOG(1, "Hidden-object game %s: slot %s has no %s; it is left out", sceneName.c_str(),
                   slotObject->name.c_str(), slot.item ? "thing in the picture" : "\"item\"");
            continue;
        }
        // Taken before Find can move the item; Show puts it back from this copy.
        slot.savedItemMatrix = slot.item->transform.local;
        slot.effect = cGameObject::CreateHolder("effect", this);
        if (effectScene)
            slot.effect->CreateChildren(effectScene->GetRoot());
        slots.push_back(slot);
    }
}

cIspyGame::~cIspyGame() = default;

void cIspyGame::Show() {
    cMiniGame::Show();
    // Records left from an earlier round would go on moving and fading the objects reset below.
    flights.clear();
    fades.clear();
    for (sSlot& slot : slots) {
        if (slot.contour) {
            slot.contour->SetVisible(true);
            SetAlpha(slot.contour, 1.0f);
        }
        slot.item->transform.SetLocal(slot.savedItemMatrix);
        slot.pictureItem->SetVisible(true);
        slot.pictureItem->properties.SetEnabled(true);
        SetAlpha(slot.pictureItem, 1.0f);
    }
    finished = false;
    cDialogManager::Instance()->SetBusy(this, true);
}

bool cIspyGame::HandleInput() {
    // Only while working: the click that opened the game must not find a thing under it too.
    if (!finished && state == kWorking && LeftButtonPressed()) {
        // Where things overlap, the earlier slot wins, and one click finds at most one thing.
        for (sSlot& slot : slots) {
            cGameObject* thing = slot.pictureItem;
            if (thing->properties.enabled && thing->HitTestVisual(thing->GetLocalPickRay())) {
                Find(slot);
                break;
            }
        }
    }
    return cMiniGame::HandleInput();
}

void cIspyGame::Find(sSlot& slot) {
    // From here on the thing takes no more clicks, although it stays visible while it fades.
    slot.pictureItem->properties.SetEnabled(false);
    cVector3d start = slot.pictureItem->transform.world.GetTranslation();
    // Must be read before PlaceAt moves the item, or the target would equal the start.
    cVector3d target = slot.item->transform.world.GetTranslation();
    PlaceAt(slot.item, start);
    // Changed after the item was placed: the item keeps the thing's depth until its flight begins,
    // then travels at the effect depth.
    start.z = kEffectDepth;
    target.z = kEffectDepth;
    PlaceAt(slot.effect, start);
    slot.effect->animations->PlayAnimation(kEffectClip);
    slot.effect->motions->PlayMotion(kEffectClip);
    slot.item->SetVisible(true);
    flights.push_back({start, target, slot.item, slot.effect, 0.0f});
    fades.push_back({0.0f, slot.pictureItem});
    if (slot.contour)
        fades.push_back({0.0f, slot.contour});
}

void cIspyGame::Update(float dt) {
    cMiniGame::Update(dt);
    if (!finished) {
        StepAll(flights, dt, IspyFlyStep);
        StepAll(fades, dt, IspyFadeStep);
        // The flags drop at the click itself, so the empty queues are what delay the win until the
        // last copy has landed. With no slots this is true at once.
        const bool allFound = std::none_of(slots.begin(), slots.end(),
                                           [](const sSlot& slot) { return slot.pictureItem->properties.enabled; });
        if (flights.empty() && fades.empty() && allFound) {
            finished = true;
            PlayClip("win");
        }
    }
    HideWhenWon();
}
