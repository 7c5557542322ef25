/*
 * Keeps an integer value and the picture of it in step. OnCreate finds the knob and measures its
 * travel; after that the property setters and the drag in HandleInput lead to SetValue, which
 * clamps, moves the knob, fires the event and seeks the "fill" clip. Fraction links value and
 * picture: it scales both the knob's offset and the clip's position. Because each setter clamps at
 * once, the range has to be set before "cur": 150 set while the maximum is still 100 stays 100
 * when the maximum later becomes 200.
 */
#include "source/scene/slider_object.h"

#include <algorithm>
#include <cmath>

#include "source/input_manager.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/model_visual.h"

namespace {

const char* const kFillClip = "fill";

// Has to be asked before the travel is clamped: std::max(NaN, 0.0f) returns the NaN.
bool IsFinite(const cVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

cSliderObject::cSliderObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), modelVisual(new cModelVisual(this)) {
    events["on_change"];
    SetVisual(modelVisual);
    const cDelegateHolder<int&> none;
    properties.BindBool("vertical", &vertical);
    properties.BindIntAccessor("min", none, MemberDelegate(this, &cSliderObject::SetMin));
    properties.BindIntAccessor("max", none, MemberDelegate(this, &cSliderObject::SetMax));
    properties.BindIntAccessor("cur", MemberDelegate(this, &cSliderObject::GetCur),
                               MemberDelegate(this, &cSliderObject::SetCur));
}

void cSliderObject::SetMin(int& v) {
    minValue = v;
    SetValue(value);
}

void cSliderObject::SetMax(int& v) {
    maxValue = v;
    SetValue(value);
}

void cSliderObject::OnCreate() {
    CompleteDeferredSetup();
    knob = node->FindChildByProperty("object", "button");
    tracker = node->FindChildByProperty("object", "tracker");
    trackBox = tracker ? tracker->transform.localBounds : transform.localBounds;
    travelStart = cVector3d();
    travelSize = cVector3d();
    if (!knob) {
        ZT_LOG(1, "Slider %s has no knob (no child whose \"object\" is \"button\"); it only keeps its value",
               name.c_str());
    } else {
        const cBoundingBox& k = knob->transform.localBounds;
        const cBoundingBox& t = trackBox;
        // On this path the travel stays zero: SetValue then leaves the knob in place, and a drag
        // gives no value.
        if (k.IsEmpty() || t.IsEmpty()) {
            ZT_LOG(1, "Slider %s: its %s has no box; the knob cannot move", name.c_str(),
                   k.IsEmpty() ? "knob" : "track");
        } else {
            travelStart = t.min + k.max;
            travelSize = t.max - t.min;
            travelSize.x -= (k.max.x - k.min.x) * 0.5f;
            travelSize.y -= (k.max.y - k.min.y) * 0.5f;
            // A knob as long as the track or longer leaves no way to go on that axis: clamping to
            // [0, travel] would turn over and the drag would divide by nothing. A thin track has no
            // travel across it, which only matters to a slider running that way.
            if (!IsFinite(travelStart) || !IsFinite(travelSize))
                travelStart = travelSize = cVector3d();
            travelSize.x = std::max(travelSize.x, 0.0f);
            travelSize.y = std::max(travelSize.y, 0.0f);
            if ((vertical ? travelSize.y : travelSize.x) <= 0.0f)
                ZT_LOG(1, "Slider %s: the knob does not fit its track; it stays where it is", name.c_str());
        }
    }
    // Makes "fill" the current clip everywhere below, so that SetValue can seek it.
    motions->PlayMotion(kFillClip);
    motions->StopMotion(kFillClip);
    animations->PlayAnimation(kFillClip);
    animations->StopAnimation(kFillClip);
}

// Subtracts in double, so a range wider than an int cannot overflow. Minimum -50, maximum 150 and
// value 0 give 0.25; a reversed slider from 100 to 0 at 75 gives 0.25 too.
double cSliderObject::Fraction() const {
    const double range = static_cast<double>(maxValue) - static_cast<double>(minValue);
    if (range == 0.0)
        return 0.0;
    return (static_cast<double>(value) - static_cast<double>(minValue)) / range;
}

void cSliderObject::SetValue(int v) {
    // A minimum above the maximum makes a slider that runs the other way rather than a clamp turned over.
    value = std::min(std::max(v, std::min(minValue, maxValue)), std::max(minValue, maxValue));
    const float f = static_cast<float>(Fraction());
    if (knob) {
        const cVector3d next = vertical ? cVector3d(0.0f, -travelSize.y * f, 0.0f)
                                        : cVector3d(travelSize.x * f, 0.0f, 0.0f);
        cMatrix step;
        // The knob is moved by the difference from the offset already applied, which keeps the
        // placement from the description. With a travel of 200, going from fraction 0.25 to 0.5
        // moves it by 100 - 50 = 50. knobOffset must therefore change together with the knob's
        // matrix.
        step.Translation(next - knobOffset);
        knob->transform.SetLocal(knob->transform.local * step);
        knobOffset = next;
    }
    // A handler may call SetValue itself: the nested call stores the value and moves the knob but
    // fires no second event, which prevents endless recursion.
    if (!notifying) {
        notifying = true;
        FireEvent("on_change");
        notifying = false;
    }
    if (knob) {
        // Motions are sought by time and animations by the fraction itself: at 0.25 a motion of
        // length 2 goes to 0.5.
        motions->SetMotionTime(kFillClip, f * motions->GetMotionLength(kFillClip));
        animations->SetNamedAnimationPosition(kFillClip, f);
    }
}

bool cSliderObject::HandleInput() {
    if (!knob)
        return false;
    const cInputManager* input = cInputManager::Peek();
    const bool leftDown = input && input->GetState(kSlotMouse).current[0] != 0;
    // overKnob is not tested again during a drag, so the pointer may leave the knob while the
    // button stays down.
    if (leftDown && overKnob) {
        if (!cGameObjectManager::Exists())
            return false;
        const cGameObjectManager* manager = cGameObjectManager::Instance();
        const cVector3d position = transform.world.GetTranslation();
        const double travel = vertical ? travelSize.y : travelSize.x;
        const double along = vertical ? manager->pickRayOrigin[1] - position.y - travelStart.y
                                      : manager->pickRayOrigin[0] - position.x - travelStart.x;
        // No travel, or a pointer that is not a number, gives no value.
        if (!(travel > 0.0) || !std::isfinite(along))
            return false;
        const double range = static_cast<double>(maxValue) - static_cast<double>(minValue);
        // A pointer beyond either end of the track counts as being at that end.
        const double clamped = std::min(std::max(along, 0.0), travel);
        // The vertical slider has its minimum at the top.
        const double offset =
            vertical ? std::trunc((1.0 - clamped / travel) * range) : std::trunc(clamped * range / travel);
        const double lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
        // Clamped while still a double, so the cast to int stays within range.
        const int v = static_cast<int>(std::min(std::max(offset + minValue, lo), hi));
        // SetValue fires "on_change" even for an equal value, so without this test a knob held
        // still would fire it every frame.
        if (v != value)
            SetValue(v);
        return false;
    }
    const bool over = knob->transform.localBounds.IntersectsRay(knob->GetLocalPickRay());
    // SetModal is called when the pointer enters or leaves the knob, not on every frame.
    if (over != overKnob) {
        overKnob = over;
        SetModal(over);
    }
    return false;
}
