#pragma once
// The drawable part a scene object may own. The object forwards its animation requests, hit tests,
// per-frame update and drawing to it; the object type chooses which kind it creates.

#include <cstddef>
#include <string>

#include "source/bounding_box.h"
#include "source/matrix.h"

class cGameObject;
class cModelInstance;
class cParticleSystem;
class cEmitterSet;
struct sTextLayout;

class cObjectVisual {
public:
    explicit cObjectVisual(cGameObject* owner) : owner(owner) {}

    virtual float GetAnimationLength() = 0;
    virtual float GetAnimationTime() = 0;
    virtual void PlayAnimation(const std::string& name) = 0;
    virtual void ResumeAnimation() = 0;
    virtual void SetAnimationLooped(const std::string& name, bool looped) = 0;
    virtual void SetAnimationTime(float seconds) = 0;
    // fraction: 0..1 of the animation's length.
    virtual void SetAnimationPosition(float fraction) = 0;
    virtual void StopAnimation() = 0;
    virtual bool IsAnimationPlaying() = 0;
    virtual bool IsAnimationPlaying(const std::string& name) = 0;
    virtual bool IsCurrentAnimation(const std::string& name) = 0;
    virtual std::string GetAnimationName() = 0;
    virtual bool IsAnimationLooped() = 0;
    virtual bool HitTest(const sRay& ray, cVector3d& point) = 0;
    virtual bool HitTestRay(const sRay& ray) = 0;
    virtual cModelInstance* GetModelInstance() { return nullptr; }
    virtual cModelInstance* GetInstance() { return nullptr; }
    virtual cParticleSystem* GetParticleSystem() { return nullptr; }
    virtual sTextLayout* GetTextLayout() { return nullptr; }
    virtual const cMatrix& GetLocalMatrix() { return cMatrix::Identity(); }
    virtual const cBoundingBox& GetBounds();
    virtual cEmitterSet* GetEmitterSet() { return nullptr; }
    virtual ~cObjectVisual() = default;
    virtual void Draw() = 0;
    virtual void Update(float dt) = 0;
    virtual void UpdateOwnerBounds() = 0;
    virtual void SetModel(const std::string& name) = 0;
    virtual void SetAnimationSpeed(const std::string& name, float value) = 0;
    virtual void SetTextureOffset(float u, float v) = 0;
    virtual void CompleteDeferredSetup() {}
    // Whether Update would change nothing, now and until the visual says otherwise (NoteSleep): the owner's
    // update may then pass it by. A visual that answers true tells each change of its answer.
    virtual bool Sleeps() const { return false; }

    // Lines the last draw read beyond the visual itself (a model's materials and their lists of textures),
    // each in memory of its own: the draw pass asks for them a little before this visual's turn, as a big
    // level's visuals lie far beyond the caches. Only ever prefetched: a stale address costs a useless
    // prefetch. Kept first, beside the table pointer, so the visual's first line holds them.
    static constexpr size_t kDrawLines = 4;
    const void* drawLines[kDrawLines] = {};
    std::string name;
    cGameObject* owner;

protected:
    // What Sleeps answers may have changed: the owner learns it when this is its visual.
    void NoteSleep();
};

// A visual whose every slot answers the default: no animation (times 0, questions false, its own name as
// the animation's name), no hit, nothing drawn or updated. The simpler visuals override what they do.
class cDefaultVisual : public cObjectVisual {
public:
    explicit cDefaultVisual(cGameObject* owner) : cObjectVisual(owner) {}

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
    void Draw() override {}
    void Update(float) override {}
    void UpdateOwnerBounds() override {}
    void SetModel(const std::string&) override {}
    void SetAnimationSpeed(const std::string&, float) override {}
    void SetTextureOffset(float, float) override {}
};
