#pragma once
// The visual of the "emitter" object: one emitter set built from an emitter resource, moved to the owner
// (or to the owner's place relative to an ancestor it simulates over) each frame and drawn through the
// named effect. Its one animation is the resource's own name: playing it restarts every emitter, and a
// requested length sets the set's time scale.

#include <string>

#include "source/matrix.h"
#include "source/particles/emitter_set.h"
#include "source/particles/particle_resources.h"
#include "source/scene/object_visual.h"

class cEmitterVisual : public cDefaultVisual {
public:
    // The effect an emitter without a "shader" draws through.
    static constexpr const char* kDefaultShader = "default_color_attr";

    explicit cEmitterVisual(cGameObject* owner);
    ~cEmitterVisual() override;

    // The emitter resource of that name replaces the held one and a new set is built from it (looping as
    // the resource says, through the stored effect). A name of no resource, or of one whose file could not
    // be read, leaves no set.
    void SetEmitterResource(const std::string& resourceName);
    // Stores the effect's name and applies it to the set.
    void SetShader(const std::string& effectName);
    // Simulates over the ancestor that many levels above the owner: the particles stay where they are
    // relative to it. A negative count is refused with a log line and leaves the emitter in world space.
    void SetOverParent(int levels);

    // length = time scale x the set's duration.
    float GetAnimationLength() override;
    float GetAnimationTime() override;
    void PlayAnimation(const std::string& clip) override;
    void SetAnimationLooped(const std::string& clip, bool looped) override;
    void StopAnimation() override;
    bool IsAnimationPlaying() override;
    bool IsAnimationPlaying(const std::string& clip) override;
    bool IsCurrentAnimation(const std::string& clip) override;
    std::string GetAnimationName() override;
    bool IsAnimationLooped() override;
    cEmitterSet* GetEmitterSet() override { return m_set; }
    // Only while the set plays.
    void Draw() override;
    // Skipped on the first frame.
    void Update(float dt) override;
    // The time scale that makes one pass of the set last that many seconds; a set without duration (or a
    // length that is no time) keeps its scale.
    void SetAnimationSpeed(const std::string& clip, float seconds) override;

    cEmitterResource* GetResource() const { return m_resource.Get(); }
    const std::string& GetShader() const { return m_shaderName; }
    bool IsOverParent() const { return m_overParent; }
    int GetParentLevels() const { return m_parentLevels; }
    const cMatrix& GetDrawMatrix() const { return m_drawMatrix; }

private:
    // Whether the clip is the name of the set's resource.
    bool Matches(const std::string& clip) const;
    // The object simulated over: parentLevels levels up (the owner itself for 0), or the topmost ancestor
    // when the chain is shorter (logged once).
    cGameObject* FindSimulationParent();

    cEmitterSet* m_set = nullptr;
    cResourceRef<cEmitterResource> m_resource;
    bool m_firstFrame = true;
    cMatrix m_drawMatrix;
    std::string m_shaderName = kDefaultShader;
    bool m_overParent = false;
    int m_parentLevels = 0;
    bool m_shortChainLogged = false;
};
