/*
 * Connects the properties of two particle object types to the visuals that do the work. Each
 * constructor creates its visual, installs it and binds text properties whose setters pass the
 * value straight on. The typed visual pointer is kept beside the installed one because the setters
 * call methods that the base visual lacks.
 */
#include "source/scene/particle_objects.h"

#include "source/property.h"

// ---- cPSystemObject ----

cPSystemObject::cPSystemObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), systemVisual(new cParticleSystemVisual(this)) {
    SetVisual(systemVisual);
    sortKey = kSortKey;
    // An empty getter beside a real setter makes the property set-only.
    const cDelegateHolder<std::string&> none;
    properties.BindAccessor("particles", none, MemberDelegate(this, &cPSystemObject::SetParticles));
    properties.BindAccessor("mode", none, MemberDelegate(this, &cPSystemObject::SetMode));
}

void cPSystemObject::SetParticles(std::string& resourceName) {
    systemVisual->SetModel(resourceName);
}

void cPSystemObject::SetMode(std::string& text) {
    // Only stores the choice; the visual reads it at the next PlayAnimation, so a running play
    // keeps its source.
    systemVisual->SetUseParentSource(text == "parent");
}

// ---- cEmitterObject ----

cEmitterObject::cEmitterObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), emitterVisual(new cEmitterVisual(this)) {
    SetVisual(emitterVisual);
    const cDelegateHolder<std::string&> none;
    properties.BindAccessor("emitter", none, MemberDelegate(this, &cEmitterObject::SetEmitter));
    properties.BindAccessor("shader", none, MemberDelegate(this, &cEmitterObject::SetShader));
}

void cEmitterObject::SetEmitter(std::string& resourceName) {
    emitterVisual->SetEmitterResource(resourceName);
}

void cEmitterObject::SetShader(std::string& effectName) {
    emitterVisual->SetShader(effectName);
}

void cEmitterObject::OnCreate() {
    // Read when OnCreate runs, not through a bound setter, so a later change of the property has
    // no effect by itself.
    const std::string levels = properties.GetProperty("sim_over_parent");
    // The visual refuses a negative count (logged) and stops at the top of a chain that is too short;
    // the parse clamps a huge number instead of overflowing.
    if (!levels.empty())
        emitterVisual->SetOverParent(ParseIntPrefix(levels));
}

void cEmitterObject::Accept(cObjectVisitor* visitor) {
    // A visitor of another kind, or a null one, passes this object by.
    if (visitor && visitor->GetKind() == kVisitorKind)
        visitor->Visit(this);
}
