#pragma once
// The "posteffect" object runs a full-screen post effect over what the frame draws after its update and
// before it; the "motionblur" object is such a post effect ("pe_motionblur") driven by the object's own
// speed, sampled about every 0.03 s once its motion has played, and off while it stands still. Both draw
// their subtree with the scene camera. They exist only on devices with shaders.

#include <string>

#include "source/directx/graphics_resources.h"
#include "source/directx/shader/shader_effect.h"
#include "source/scene/game_object.h"
#include "source/scene/post_effect_visual.h"
#include "source/vector3d.h"

class cPostEffectObject : public cGameObject {
public:
    cPostEffectObject(const std::string& name, cGameObject* parent);

    std::string GetTypeName() const override { return "posteffect"; }
    // The object and its subtree with the scene camera; the caller's camera is left as it was.
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override;

    cPostEffectVisual* GetEffectVisual() const { return m_visual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cPostEffectObject(name, parent);
    }

private:
    cPostEffectVisual* m_visual;
};

class cMotionBlurObject : public cGameObject {
public:
    static constexpr float kSampleInterval = 0.03f;
    // "g_velocity" holds the smoothed velocity scaled by this, with 1 as its fourth component.
    static constexpr float kVelocityScale = 0.00002f;

    cMotionBlurObject(const std::string& name, cGameObject* parent);
    ~cMotionBlurObject() override;

    std::string GetTypeName() const override { return "motionblur"; }
    void Update(float dt) override;
    // Hands the velocity to the effect, then collects as the posteffect object does.
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override;

    cPostEffectVisual* GetEffectVisual() const { return m_visual; }
    const cVector3d& GetVelocity() const { return m_velocity; }
    const cVector3d& GetSmoothedVelocity() const { return m_smoothedVelocity; }
    bool IsMoving() const { return m_moving; }
    float GetSampleTimer() const { return m_sampleTimer; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cMotionBlurObject(name, parent);
    }

private:
    cVector3d m_previousPosition;
    cResourceRef<cShaderResource> m_blurEffect;
    cEffectParameter m_velocityParameter;
    bool m_moving = false;
    cVector3d m_smoothedVelocity;
    cVector3d m_velocity;
    float m_sampleTimer = 0.0f;
    cPostEffectVisual* m_visual;
};
