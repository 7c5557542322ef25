#pragma once
// The visual that shows a model on a scene object (geometry, buttons, sliders and the other model-drawn
// types): one model instance drawn with the owner's world matrix and colour, its animator driven by the
// owner's animation calls, hit tests answered by the model's triangles. Models are found by name.

#include <cstdint>
#include <string>

#include "source/directx/model_instance.h"
#include "source/scene/object_visual.h"

// Advances the instance's playing animation; after a device reset a stopped one writes its pose again into
// the instance's own vertices. Model visuals and the model cursors use it once a frame.
void AdvanceModelAnimation(cModelInstance& instance, float dt);

// What the model visual and the render-target visual share: a model instance whose animator the
// animation slots reach. Without a model (or a model without animation) they answer 0, false and nothing.
class cModelInstanceVisual : public cObjectVisual {
public:
    explicit cModelInstanceVisual(cGameObject* owner) : cObjectVisual(owner) {}

    // The current animation's length and time in seconds.
    float GetAnimationLength() override;
    float GetAnimationTime() override;
    void SetAnimationLooped(const std::string& clip, bool looped) override;
    void StopAnimation() override;
    bool IsAnimationPlaying() override;
    bool IsAnimationPlaying(const std::string& clip) override;
    bool IsAnimationLooped() override;
    cModelInstance* GetModelInstance() override { return &m_instance; }
    cModelInstance* GetInstance() override { return &m_instance; }
    // Advances a playing animation; after a device reset a stopped one writes its pose again.
    void Update(float dt) override;
    // The owner's local box becomes the model's (empty without a model).
    void UpdateOwnerBounds() override;
    // The duration of one pass of the named animation.
    void SetAnimationSpeed(const std::string& clip, float seconds) override;
    void SetTextureOffset(float u, float v) override;

    cAnimator* GetAnimator() const { return m_instance.GetAnimator(); }
    bool HasModel() const { return m_instance.GetModel() != nullptr; }

protected:
    // Binds the named model (none for a name of no model).
    void BindModel(const std::string& modelName);
    void Play(const std::string& clip, float fade);

    cModelInstance m_instance;
};

class cModelVisual : public cModelInstanceVisual {
public:
    // Texture filters of the "filter" property (the device's filter values).
    enum eFilterMode : uint32_t { kFilterDefault = 0, kFilterLinear = 2, kFilterAnisotropic = 3 };

    // Binds "shader" (the instance's effect by name) and "filter" on the owner.
    explicit cModelVisual(cGameObject* owner);

    // Plays on channel 0, fading in and out over 0.3 s.
    void PlayAnimation(const std::string& clip) override;
    void ResumeAnimation() override;
    void SetAnimationTime(float seconds) override;
    // fraction of the current animation's length.
    void SetAnimationPosition(float fraction) override;
    bool IsCurrentAnimation(const std::string& clip) override;
    // The current animation's name; the visual's own name without an animator.
    std::string GetAnimationName() override;
    // The nearest hit of the model's triangles (ray in the owner's local space).
    bool HitTest(const sRay& ray, cVector3d& point) override;
    bool HitTestRay(const sRay& ray) override;
    // With the owner's world matrix and colour; nothing without a model.
    void Draw() override;
    // Binds the named model (a name of no model leaves none: nothing drawn, nothing hit), draws it through
    // the "default" effect when the device has shaders, and gives the owner the model's box.
    void SetModel(const std::string& modelName) override;
    // A model without animation never changes in its update; only a new model brings an animator.
    bool Sleeps() const override { return !GetAnimator(); }

    // "true" or "linear" -> linear, "anisotropic" -> anisotropic, anything else the default.
    void SetFilter(std::string& text);
    uint32_t GetFilter() const { return m_filter; }

private:
    void SetShader(std::string& effectName);

    uint32_t m_filter = kFilterDefault;
};
