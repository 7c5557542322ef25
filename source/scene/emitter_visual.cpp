/*
 * Runs one particle emitter set for a game object and presents it as a single named animation.
 * Setting a resource builds the set, and calls that name a clip act on it only when the name
 * matches. Each frame Update places the set in world space or in an ancestor's space, and Draw has
 * to use the matrix of that same space. Without a set nothing is simulated or drawn.
 */
#include "source/scene/emitter_visual.h"

#include <cmath>

#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/scene/game_object.h"

cEmitterVisual::cEmitterVisual(cGameObject* owner) : cDefaultVisual(owner) {}

cEmitterVisual::~cEmitterVisual() {
    // Deleted in the body, before the member m_resource lets go of the data the set was built
    // from.
    delete m_set;
    m_set = nullptr;
}

void cEmitterVisual::SetEmitterResource(const std::string& resourceName) {
    m_resource.SetByName(resourceName);
    delete m_set;
    m_set = nullptr;
    if (!m_resource)
        return;
    const sEmitterResourceData* data = m_resource->GetData();
    if (!data) {
        // Its file could not be read: there are no emitters to run.
        ZT_LOG(2, "Emitter %s: the resource %s could not be loaded", owner->name.c_str(), resourceName.c_str());
        return;
    }
    m_set = new cEmitterSet(data);
    m_set->looping = data->looping;
    // The stored name is applied here, so the shader may be set before or after the resource.
    m_set->SetEffect(m_shaderName);
}

void cEmitterVisual::SetShader(const std::string& effectName) {
    m_shaderName = effectName;
    if (m_set)
        m_set->SetEffect(effectName);
}

void cEmitterVisual::SetOverParent(int levels) {
    if (levels < 0) {
        ZT_LOG(2, "Emitter %s: cannot simulate over %d levels of parents", owner->name.c_str(), levels);
        m_overParent = false;
        m_parentLevels = 0;
        return;
    }
    m_overParent = true;
    m_parentLevels = levels;
    m_shortChainLogged = false;
}

bool cEmitterVisual::Matches(const std::string& clip) const {
    return m_set && m_set->GetData() && m_set->GetData()->name == clip;
}

cGameObject* cEmitterVisual::FindSimulationParent() {
    cGameObject* reached = owner;
    // With 3 levels asked for and only 2 ancestors, level 2 finds no parent: the log says 3 and 2,
    // and the topmost ancestor is used.
    for (int level = 0; level < m_parentLevels; ++level) {
        cGameObject* parent = reached->GetParent();
        if (!parent) {
            if (!m_shortChainLogged) {
                ZT_LOG(1, "Emitter %s simulates over %d levels of parents but has only %d", owner->name.c_str(),
                       m_parentLevels, level);
                m_shortChainLogged = true;
            }
            break;
        }
        reached = parent;
    }
    return reached;
}

float cEmitterVisual::GetAnimationLength() {
    return m_set ? m_set->GetLength() : 0.0f;
}

float cEmitterVisual::GetAnimationTime() {
    return m_set ? m_set->time : 0.0f;
}

void cEmitterVisual::PlayAnimation(const std::string& clip) {
    if (Matches(clip))
        m_set->Play();
}

void cEmitterVisual::SetAnimationLooped(const std::string& clip, bool looped) {
    if (Matches(clip))
        m_set->looping = looped;
}

void cEmitterVisual::StopAnimation() {
    if (m_set)
        m_set->playing = false;
}

bool cEmitterVisual::IsAnimationPlaying() {
    return m_set && m_set->playing;
}

bool cEmitterVisual::IsAnimationPlaying(const std::string& clip) {
    return IsAnimationPlaying() && Matches(clip);
}

bool cEmitterVisual::IsCurrentAnimation(const std::string& clip) {
    return Matches(clip);
}

std::string cEmitterVisual::GetAnimationName() {
    if (!m_set)
        return name;
    return m_set->GetData() ? m_set->GetData()->name : std::string();
}

bool cEmitterVisual::IsAnimationLooped() {
    return m_set && m_set->looping;
}

void cEmitterVisual::Update(float dt) {
    // The first call's time is dropped, and the flag is spent even when there is no set yet.
    if (m_firstFrame) {
        m_firstFrame = false;
        return;
    }
    if (!m_set)
        return;
    const cMatrix& world = owner->transform.world;
    if (m_overParent) {
        cGameObject* over = FindSimulationParent();
        // With the owner at x = 10 and the ancestor at x = 7, both unrotated and unscaled, the set
        // sits at x = 3; the matrix in Draw moves it back to 10.
        m_set->position = (world * over->transform.GetInverseWorld()).GetTranslation();
    } else {
        m_set->position = world.GetTranslation();
    }
    m_set->Update(dt, owner->transform.worldColour);
}

void cEmitterVisual::Draw() {
    if (!m_set || !m_set->playing)
        return;
    m_drawMatrix = m_overParent ? FindSimulationParent()->transform.world : cMatrix::Identity();
    cGraphics::SetWorldTransform(m_drawMatrix);
    m_set->Render();
}

void cEmitterVisual::SetAnimationSpeed(const std::string& clip, float seconds) {
    if (!Matches(clip) || !(m_set->duration > 0.0f))
        return;
    // A duration of 2 with 3 seconds asked for gives speed 1.5. Zero seconds give speed 0, which
    // is accepted; a negative or non-finite result keeps the old speed.
    const float speed = seconds / m_set->duration;
    if (std::isfinite(speed) && speed >= 0.0f)
        m_set->speed = speed;
}
