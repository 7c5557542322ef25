#pragma once
// The "clear_z" object: its visual clears the depth buffer when drawn, so that, placed by its sort key,
// it keeps what is drawn after it from being hidden by the depth of what was drawn before it.

#include "source/scene/game_object.h"
#include "source/scene/object_visual.h"

// Every slot answers the default (no animation, no hit); drawing clears the depth to 1.
class cClearZVisual : public cObjectVisual {
public:
    explicit cClearZVisual(cGameObject* owner) : cObjectVisual(owner) {}

    float GetAnimationLength() override { return 0.0f; }
    float GetAnimationTime() override { return 0.0f; }
    void PlayAnimation(const std::string&) override {}
    void ResumeAnimation() override {}
    void SetAnimationLooped(const std::string&, bool) override {}
    void SetAnimationTime(float) override {}
    void SetAnimationPosition(float) override {}
    void StopAnimation() override {}
    bool IsAnimationPlaying() override { return false; }
    bool IsAnimationPlaying(const std::string&) override { return false; }
    bool IsCurrentAnimation(const std::string&) override { return false; }
    std::string GetAnimationName() override { return name; }
    bool IsAnimationLooped() override { return false; }
    bool HitTest(const sRay&, cVector3d&) override { return false; }
    bool HitTestRay(const sRay&) override { return false; }
    void Draw() override;
    void Update(float) override {}
    void UpdateOwnerBounds() override {}
    void SetModel(const std::string&) override {}
    void SetAnimationSpeed(const std::string&, float) override {}
    void SetTextureOffset(float, float) override {}
};

class cClearZObject : public cGameObject {
public:
    cClearZObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        SetVisual(new cClearZVisual(this));
    }
    std::string GetTypeName() const override { return "clear_z"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cClearZObject(name, parent);
    }
};
