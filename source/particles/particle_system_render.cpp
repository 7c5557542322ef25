/*
 * Draws a particle system's live particles as textured quads and manages the device objects this
 * takes. CreateDeviceParts finds the texture, Render adds the vertex buffer when it is missing,
 * and ReleaseDeviceParts drops both. Render puts the depth state back when done, but not the world
 * transform or the texture stages.
 */
#include "source/particles/particle_system.h"

#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "source/particles/particle_render.h"

// The vertex buffer comes at the first draw, on the main thread: the system may be built on the loading
// thread.
void cParticleSystem::CreateDeviceParts() {
    m_texture = FindResource<cTextureResource>(m_data->textureName);
}

void cParticleSystem::ReleaseDeviceParts() {
    delete m_vertices;
    m_vertices = nullptr;
    // Both pointers end up null, so a second call does nothing and a later Render builds a new
    // buffer.
    if (m_texture)
        ReleaseResource(m_texture);
    m_texture = nullptr;
}

void cParticleSystem::Render() {
    if (!m_data || m_particles.empty())
        return;
    // Four corners per particle: an estimated capacity of 50 asks for 200.
    if (!m_vertices)
        m_vertices = NewParticleVertexBuffer(4 * EstimateCapacity(*m_data));
    if (m_texture && m_texture->GetTexture())
        m_texture->GetTexture()->Apply(0);
    for (uint32_t stage = 1; stage < 8; ++stage)
        cTexture::ResetStage(stage);
    // The corners are already in world space.
    cGraphics::SetWorldTransform(cMatrix::Identity());
    cGraphics* graphics = cGraphics::Peek();
    // Read before depth is switched off, so a caller that already had it off gets it back off.
    const bool depth = graphics && graphics->IsDepthOn();
    if (graphics)
        graphics->SetDepthEnabled(false);
    DrawParticleQuads(*m_vertices, static_cast<uint32_t>(m_particles.size()),
                      [this](sParticleVertex* out, uint32_t first, uint32_t count) {
                          CopyVertices(out, first, count);
                      },
                      nullptr);
    if (graphics)
        graphics->SetDepthEnabled(depth);
}
