/*
 * Draws the live particles of an emitter set and keeps the device resources this takes. The
 * texture follows the bound data and the effect follows a name; each is held by one reference,
 * given back on replacement or when the set is destroyed. Render gathers the quads of all
 * instances into one vertex buffer, which is created on the first draw that has particles.
 */
#include "source/particles/emitter_set.h"

#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "source/particles/particle_render.h"
#include "source/particles/particle_resources.h"

namespace {

void Release(cResource* resource) {
    if (resource)
        ReleaseResource(resource);
}

} // namespace

void cEmitterSet::BindTexture() {
    cTextureResource* texture = m_data ? m_data->texture : nullptr;
    if (texture && !cResourceManager::IsShutDown())
        cResourceManager::Instance()->AddRef(texture);
    else
        texture = nullptr;
    // The new reference is taken before the old one goes, so rebinding data with the same texture
    // never gives up the last reference in between.
    Release(m_texture);
    m_texture = texture;
}

void cEmitterSet::ReleaseDeviceParts() {
    Release(m_texture);
    Release(m_effect);
    m_texture = nullptr;
    m_effect = nullptr;
    delete m_vertices;
    m_vertices = nullptr;
}

void cEmitterSet::SetEffect(const std::string& effectName) {
    m_effectName = effectName;
    cShaderResource* found = FindResource<cShaderResource>(effectName);
    Release(m_effect);
    m_effect = found;
}

void cEmitterSet::Render() {
    uint32_t quads = 0;
    for (const cEmitterInstance* instance : instances)
        quads += static_cast<uint32_t>(instance->particles.size());
    if (quads == 0)
        return;
    if (!m_vertices)
        m_vertices = NewParticleVertexBuffer(4 * quads);
    cShaderEffect* effect = m_effect && cGraphics::s_shadersAvailable ? m_effect->GetEffect() : nullptr;
    cTexture* texture = m_texture ? m_texture->GetTexture() : nullptr;
    if (texture) {
        if (effect)
            effect->SetTexture(0, texture);
        else
            texture->Apply(0);
    }
    for (uint32_t stage = 1; stage < 8; ++stage)
        cTexture::ResetStage(stage);
    if (effect) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        effect->SetColor(white);
    }
    cGraphics* graphics = cGraphics::Peek();
    const bool depth = graphics && graphics->IsDepthOn();
    // Switched off for this draw only; the setting read just before is put back afterwards.
    if (graphics)
        graphics->SetDepthEnabled(false);
    DrawParticleQuads(*m_vertices, quads,
                      [this](sParticleVertex* out, uint32_t first, uint32_t count) {
                          // The range counts quads across all instances: with 10 and 5 particles,
                          // first = 12 starts at the third particle of the second instance.
                          CopyVertices(out, first, count);
                      },
                      effect);
    if (graphics)
        graphics->SetDepthEnabled(depth);
}
