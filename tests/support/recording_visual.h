/*
 * Stands in for a real visual without drawing or animating anything. Draw and Update append the
 * owner's name to the log, while most animation setters append a text line through Note. Queries
 * are answered from public fields, some of which PlayAnimation, ResumeAnimation and StopAnimation
 * also change. Visuals that share one log show the order of events across objects.
 */
#pragma once
// A visual for scene tests: records its draws and updates into a shared log and answers animation and
// hit-test questions from fields the test sets.

#include <string>
#include <vector>

#include "source/scene/game_object.h"
#include "source/scene/object_visual.h"

struct sVisualLog {
    std::vector<std::string> draws;   // owner names in draw order
    std::vector<std::string> updates; // owner names in update order
    std::vector<std::string> calls;   // "owner:operation(argument)"
};

class cRecordingVisual : public cObjectVisual {
public:
    // A null log is allowed: the visual then answers queries and records nothing.
    cRecordingVisual(cGameObject* owner, sVisualLog* log) : cObjectVisual(owner), log(log) {}

    float GetAnimationLength() override { return length; }
    float GetAnimationTime() override { return time; }
    void PlayAnimation(const std::string& clip) override {
        current = clip;
        playing = true;
        Note("play", clip);
    }
    void ResumeAnimation() override {
        playing = true;
        Note("resume", "");
    }
    void SetAnimationLooped(const std::string& clip, bool on) override {
        Note("loop", clip + (on ? "=1" : "=0"));
    }
    // Ignored and not logged: GetAnimationTime keeps returning the time field that the test set.
    void SetAnimationTime(float) override {}
    // std::to_string writes six decimals, so 0.5 is logged as "position(0.500000)" after the
    // owner's name.
    void SetAnimationPosition(float fraction) override { Note("position", std::to_string(fraction)); }
    void StopAnimation() override {
        // The current clip is kept, so after a stop IsCurrentAnimation still holds for it while
        // IsAnimationPlaying does not, and a resume continues the same clip.
        playing = false;
        Note("stop", "");
    }
    bool IsAnimationPlaying() override { return playing; }
    bool IsAnimationPlaying(const std::string& clip) override { return playing && current == clip; }
    bool IsCurrentAnimation(const std::string& clip) override { return current == clip; }
    std::string GetAnimationName() override { return current; }
    bool IsAnimationLooped() override { return false; }
    // The hit point is left as the caller passed it.
    bool HitTest(const sRay& ray, cVector3d&) override { return HitTestRay(ray); }
    bool HitTestRay(const sRay& ray) override {
        // Kept so that a test can check which ray it was asked about; the answer is the hit field,
        // whatever the ray.
        lastRay = ray;
        return hit;
    }
    void Draw() override {
        if (log)
            log->draws.push_back(owner->name);
    }
    void Update(float) override {
        if (log)
            log->updates.push_back(owner->name);
    }
    void UpdateOwnerBounds() override {}
    void SetModel(const std::string& model) override { Note("model", model); }
    // Logs the clip without the speed.
    void SetAnimationSpeed(const std::string& clip, float) override { Note("speed", clip); }
    void SetTextureOffset(float, float) override {}

    // An owner named "door" that plays "open" adds "door:play(open)".
    void Note(const char* what, const std::string& argument) {
        if (log)
            log->calls.push_back(owner->name + ":" + what + "(" + argument + ")");
    }

    // Not owned: the log has to outlive the visuals that write to it.
    sVisualLog* log;
    std::string current;
    bool playing = false;
    float length = 0.0f;
    float time = 0.0f;
    bool hit = false;
    sRay lastRay;
};

// An object with a recording visual.
inline cGameObject* MakeDrawn(const std::string& name, cGameObject* parent, sVisualLog* log) {
    cGameObject* object = new cGameObject(name, parent);
    // The object must exist first, since the visual takes it as its owner.
    object->SetVisual(new cRecordingVisual(object, log));
    return object;
}
