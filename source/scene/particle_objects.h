#pragma once
// The "psystem" object shows one particle system, the "emitter" object one emitter set. Playing, looping
// and stopping go through the object's animation calls, which reach the visual.

#include <string>

#include "source/scene/emitter_visual.h"
#include "source/scene/game_object.h"
#include "source/scene/particle_system_visual.h"

class cPSystemObject : public cGameObject {
public:
    // Drawn late among its siblings.
    static constexpr int kSortKey = 100;

    // Binds "particles" (the particle-system resource) and "mode" (set-only).
    cPSystemObject(const std::string& name, cGameObject* parent);

    std::string GetTypeName() const override { return "psystem"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cPSystemObject(name, parent);
    }

    cParticleSystemVisual* systemVisual;

private:
    void SetParticles(std::string& resourceName);
    // Exactly "parent" emits from the parent's model; any other text (other letter case too) clears that.
    void SetMode(std::string& text);
};

class cEmitterObject : public cGameObject {
public:
    static constexpr int kVisitorKind = 3;

    // Binds "emitter" (the emitter resource) and "shader" (the effect), both set-only.
    cEmitterObject(const std::string& name, cGameObject* parent);

    // A non-empty "sim_over_parent" makes the emitter simulate over the ancestor that many levels up.
    void OnCreate() override;
    void Accept(cObjectVisitor* visitor) override;
    std::string GetTypeName() const override { return "emitter"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cEmitterObject(name, parent);
    }

    cEmitterVisual* emitterVisual;

private:
    void SetEmitter(std::string& resourceName);
    void SetShader(std::string& effectName);
};
