#include "source/particles/particle_system.h"

#include "source/directx/graphics_resources.h"

void cParticleSystem::CreateDeviceParts() {
    m_texture = FindResource<cTextureResource>(m_data->textureName);
}

void cParticleSystem::ReleaseDeviceParts() {
    if (m_texture)
        ReleaseResource(m_texture);
    m_texture = nullptr;
}

void cParticleSystem::Render() {}
