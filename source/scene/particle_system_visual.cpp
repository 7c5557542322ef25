/*
 * Runs one particle system on behalf of a scene object. SetModel builds the system from a
 * resource, PlayAnimation picks the emission source and starts it, and Update and Draw then move
 * and render it each frame. Without a system the calls do nothing and the queries answer 0 or
 * false. Looping, duration and emission source live in the system, so they must be set again after
 * SetModel replaces it; the parent-source choice lives here and survives.
 */
#include "source/scene/particle_system_visual.h"

#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/log.h"
#include "source/scene/game_object.h"

cParticleSystemVisual::cParticleSystemVisual(cGameObject* owner) : cDefaultVisual(owner), m_parentModel(owner) {}

cParticleSystemVisual::~cParticleSystemVisual() {
    // The destructor body runs before the members are destroyed, so the system is gone before
    // m_parentModel, whose address PlayAnimation may have given it.
    delete m_system;
    m_system = nullptr;
}

cModelInstance* cParticleSystemVisual::cParentModel::Find() const {
    cGameObject* parent = m_owner->GetParent();
    cObjectVisual* visual = parent ? parent->visual : nullptr;
    cModelInstance* instance = visual ? visual->GetModelInstance() : nullptr;
    // An instance that has no model yet counts as none, so callers may use GetModel() without a
    // check.
    return instance && instance->GetModel() ? instance : nullptr;
}

cBoundingBox cParticleSystemVisual::cParentModel::GetEmissionBounds() {
    cModelInstance* instance = Find();
    return instance ? instance->GetModel()->box : cBoundingBox();
}

bool cParticleSystemVisual::cParentModel::Pick(const sRay& ray, cVector3d& point) {
    cModelInstance* instance = Find();
    return instance && instance->Pick(ray, point);
}

float cParticleSystemVisual::GetAnimationLength() {
    return m_system ? m_system->GetDuration() : 0.0f;
}

float cParticleSystemVisual::GetAnimationTime() {
    // This is the time left, so it does not count up from 0 as an elapsed time would.
    return m_system ? m_system->GetRemaining() : 0.0f;
}

void cParticleSystemVisual::PlayAnimation(const std::string& clip) {
    if (!m_system)
        return;
    cEmissionModel* source = nullptr;
    if (m_useParentSource) {
        if (m_parentModel.Find()) {
            source = &m_parentModel;
        } else {
            // Content asked for the parent's model where there is none: the system emits from its place.
            ZT_LOG(1, "Particle system %s emits from its parent's model, but the parent shows none",
                   owner->name.c_str());
        }
    }
    // Set before Play so the sequence starts with the right source; null also clears a parent
    // source left by an earlier play.
    m_system->SetEmissionModel(source);
    m_system->Play(clip);
}

void cParticleSystemVisual::SetAnimationLooped(const std::string&, bool looped) {
    if (m_system)
        m_system->SetLooping(looped);
}

void cParticleSystemVisual::StopAnimation() {
    if (m_system)
        m_system->StopLooping();
}

bool cParticleSystemVisual::IsAnimationPlaying() {
    return m_system && m_system->IsPlaying();
}

bool cParticleSystemVisual::IsAnimationLooped() {
    return m_system && m_system->IsLooping();
}

void cParticleSystemVisual::Draw() {
    if (!m_system)
        return;
    cGraphics* graphics = cGraphics::Peek();
    if (graphics)
        graphics->SetDepthEnabled(false);
    m_system->Render();
    // Depth is switched on again whatever it was before, so later draws must not count on it
    // staying off.
    if (graphics)
        graphics->SetDepthEnabled(true);
}

void cParticleSystemVisual::Update(float dt) {
    // The skip is used up by the first call even when no system exists yet; a system made later is
    // updated from its first frame.
    if (m_firstFrame) {
        m_firstFrame = false;
        return;
    }
    if (!m_system)
        return;
    m_system->SetTransform(owner->transform.world);
    m_system->Update(dt);
}

void cParticleSystemVisual::SetModel(const std::string& resourceName) {
    m_resource.SetByName(resourceName);
    delete m_system;
    // Cleared at once, because both early returns below must leave null and not a deleted system.
    m_system = nullptr;
    if (!m_resource)
        return;
    const sParticleSystemData* data = m_resource->GetData();
    if (!data) {
        // Its file could not be read: there is no record to size and run a system from.
        ZT_LOG(2, "Particle system %s: the resource %s could not be loaded", owner->name.c_str(),
               resourceName.c_str());
        return;
    }
    m_system = new cParticleSystem(data);
}

void cParticleSystemVisual::SetAnimationSpeed(const std::string&, float seconds) {
    if (m_system)
        m_system->SetDuration(seconds);
}
