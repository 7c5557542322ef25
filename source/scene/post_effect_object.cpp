/*
 * Collects post-effect objects for drawing and measures the speed that drives motion blur. The
 * blur object's Update samples its world position at intervals, keeps a raw and a smoothed
 * velocity, and switches the visual by the raw one. CollectDrawItems later hands the smoothed one
 * to the shader.
 */
#include "source/scene/post_effect_object.h"

#include <cmath>

#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"

namespace {

// The post-effect types draw what they cover as the scene camera sees it, whatever camera object stands
// above them.
void CollectWithSceneCamera(cGameObject* object, tDrawList& list, cCamera*& camera) {
    cCamera* sceneCamera = camera;
    if (cGameObjectManager::Exists() && cGameObjectManager::Instance()->GetCamera())
        sceneCamera = &cGameObjectManager::Instance()->GetCamera()->camera;
    // The choice is passed in a local pointer, so the caller's camera stays unchanged; without a
    // scene camera the caller's own is used.
    object->CollectSubtree(list, sceneCamera);
}

} // namespace

// ---- cPostEffectObject ----

cPostEffectObject::cPostEffectObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_visual(new cPostEffectVisual(this)) {
    SetVisual(m_visual);
}

void cPostEffectObject::CollectDrawItems(tDrawList& list, cCamera*& camera) {
    CollectWithSceneCamera(this, list, camera);
}

// ---- cMotionBlurObject ----

cMotionBlurObject::cMotionBlurObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_blurEffect("pe_motionblur"), m_visual(new cPostEffectVisual(this)) {
    if (m_blurEffect && m_blurEffect->GetEffect())
        m_velocityParameter = m_blurEffect->GetEffect()->GetParameter("g_velocity");
    SetVisual(m_visual);
    // The visual's constructor has already bound "effect" on this object, so the empty binding
    // below must come after it.
    m_visual->SetEffect("pe_motionblur");
    // The chain is fixed: an "effect" in the description changes nothing.
    properties.BindAccessor("effect", cDelegateHolder<std::string&>(), cDelegateHolder<std::string&>());
}

cMotionBlurObject::~cMotionBlurObject() = default;

void cMotionBlurObject::Update(float dt) {
    // Uses the velocity of the last sample and runs before the base update, so a new sample
    // switches the effect one frame later.
    m_visual->SetActive(m_velocity.Length() > 0.0f);
    cGameObject::Update(dt);
    m_sampleTimer -= dt;
    if (m_sampleTimer >= 0.0f)
        return;
    // The overshoot is added to get the real time since the last sample: steps of 0.016 take the
    // timer from 0.03 to 0.014 to -0.002, giving 0.032.
    const float interval = std::fabs(m_sampleTimer) + kSampleInterval;
    const cVector3d position = transform.world.GetTranslation();
    if (m_moving) {
        // Previous minus current, so the velocity points against the movement.
        const cVector3d moved = m_previousPosition - position;
        m_velocity = cVector3d(moved.x / interval, moved.y / interval, moved.z / interval);
        m_smoothedVelocity = (m_velocity + m_smoothedVelocity) * 0.5f;
    } else {
        m_velocity = cVector3d(0.0f, 0.0f, 0.0f);
    }
    // Set after the velocity step, so the first difference is taken one sample later, from a
    // position stored here.
    if (motions->IsPlayerPlaying())
        m_moving = true;
    m_previousPosition = position;
    m_sampleTimer = kSampleInterval;
}

void cMotionBlurObject::CollectDrawItems(tDrawList& list, cCamera*& camera) {
    if (m_velocityParameter.IsValid()) {
        const float value[4] = {m_smoothedVelocity.x * kVelocityScale, m_smoothedVelocity.y * kVelocityScale,
                                m_smoothedVelocity.z * kVelocityScale, 1.0f};
        m_velocityParameter.effect->SetVectorArray(m_velocityParameter.handle, value, 1);
    }
    CollectWithSceneCamera(this, list, camera);
}
