#pragma once
// The visual of the "psystem" object: one particle system built from a particle-system resource ("psys"),
// placed at the owner each frame and drawn without depth test. Playing, looping and stopping reach the
// system through the owner's animation calls; a requested length stretches the current play.

#include <string>

#include "source/particles/particle_resources.h"
#include "source/particles/particle_system.h"
#include "source/scene/object_visual.h"

class cParticleSystemVisual : public cDefaultVisual {
public:
    explicit cParticleSystemVisual(cGameObject* owner);
    ~cParticleSystemVisual() override;

    // The system's cycle and the time left of its play.
    float GetAnimationLength() override;
    float GetAnimationTime() override;
    // Starts the named sequence, emitting from the parent's model when the owner asked for that.
    void PlayAnimation(const std::string& clip) override;
    void SetAnimationLooped(const std::string& clip, bool looped) override;
    // The current cycle runs out, then the system stops.
    void StopAnimation() override;
    bool IsAnimationPlaying() override;
    bool IsAnimationLooped() override;
    cParticleSystem* GetParticleSystem() override { return m_system; }
    void Draw() override;
    // Skipped on the first frame.
    void Update(float dt) override;
    // The particle-system resource of that name replaces the held one, with a new system built from it; a
    // name of no resource, or of one whose file could not be read, leaves no system.
    void SetModel(const std::string& resourceName) override;
    // Stretches the current play to that many seconds.
    void SetAnimationSpeed(const std::string& clip, float seconds) override;

    // The owner's "mode": emit from the model of the owner's parent.
    void SetUseParentSource(bool on) { m_useParentSource = on; }
    bool GetUseParentSource() const { return m_useParentSource; }
    cParticleResource* GetResource() const { return m_resource.Get(); }

private:
    // The model of the owner's parent's visual, asked at every use: the parent may change its model or
    // its visual while the system runs.
    class cParentModel : public cEmissionModel {
    public:
        explicit cParentModel(cGameObject* owner) : m_owner(owner) {}
        cBoundingBox GetEmissionBounds() override;
        bool Pick(const sRay& ray, cVector3d& point) override;
        // The parent's model instance, or null (no parent, no visual, no model).
        cModelInstance* Find() const;

    private:
        cGameObject* m_owner;
    };

    cParticleSystem* m_system = nullptr;
    cResourceRef<cParticleResource> m_resource;
    bool m_useParentSource = false;
    bool m_firstFrame = true;
    cParentModel m_parentModel;
};
