#include "source/particles/emitter_set.h"

#include "source/particles/particle_resources.h"

void cEmitterSet::BindTexture() {}

void cEmitterSet::ReleaseDeviceParts() {}

void cEmitterSet::SetEffect(const std::string& effectName) {
    m_effectName = effectName;
}

void cEmitterSet::Render() {}
