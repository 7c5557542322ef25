#include "source/particles/particle_system.h"

void cParticleSystem::CreateDeviceParts() {}

void cParticleSystem::ReleaseDeviceParts() {}

void cParticleSystem::Render() {}
