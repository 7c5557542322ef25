#pragma once
// "slider": an integer between a minimum and a maximum, shown by a knob child (property "object" =
// "button") that slides along a track child ("object" = "tracker", else the slider's own box) and by the
// clip "fill" of its subtree, which follows the value. The knob is dragged with the left button; while
// the pointer is over the knob, and during a drag that began there, the slider keeps all input (modal).

#include <string>

#include "source/bounding_box.h"
#include "source/scene/game_object.h"
#include "source/vector3d.h"

class cModelVisual;

class cSliderObject : public cGameObject {
public:
    // Binds "vertical", "min" and "max" (set-only, each re-applying the value) and "cur".
    cSliderObject(const std::string& name, cGameObject* parent);

    // Finds the knob and the track, measures the travel and makes "fill" the current clip of the subtree.
    // The value is not applied: the knob stays where the description put it, at the minimum.
    void OnCreate() override;
    // Drags the knob, or follows whether the pointer is over it. Never takes the input.
    bool HandleInput() override;
    std::string GetTypeName() const override { return "slider"; }

    // Clamps into the range, places the knob and the fill and fires "on_change" (also for an unchanged
    // value; never from inside its own handler). Before a knob is found only the value is kept.
    void SetValue(int v);
    int GetValue() const { return value; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cSliderObject(name, parent);
    }

    cModelVisual* modelVisual;
    cGameObject* tracker = nullptr;
    cGameObject* knob = nullptr;
    // The knob's reference point at the minimum, and the distance it covers up to the maximum (never
    // negative).
    cVector3d travelStart;
    cVector3d travelSize;
    cVector3d knobOffset;
    bool notifying = false;
    int value = 0;
    int minValue = 0;
    int maxValue = 100;
    cBoundingBox trackBox;
    bool vertical = false;
    bool overKnob = false;

private:
    // The fraction of the range the value stands at; 0 for a range of one value.
    double Fraction() const;
    void SetMin(int& v);
    void SetMax(int& v);
    void SetCur(int& v) { SetValue(v); }
    void GetCur(int& v) { v = value; }
};
