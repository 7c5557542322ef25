#include "source/particles/emitter_set.h"

#include "source/directx/graphics_resources.h"
#include "source/particles/particle_resources.h"

namespace {

void Release(cResource*& resource) {
    if (resource)
        ReleaseResource(resource);
    resource = nullptr;
}

} // namespace

void cEmitterSet::BindTexture() {
    cTextureResource* texture = m_data ? m_data->texture : nullptr;
    if (texture && !cResourceManager::IsShutDown())
        cResourceManager::Instance()->AddRef(texture);
    else
        texture = nullptr;
    cResource* old = m_texture;
    Release(old);
    m_texture = texture;
}

void cEmitterSet::ReleaseDeviceParts() {
    cResource* texture = m_texture;
    cResource* effect = m_effect;
    Release(texture);
    Release(effect);
    m_texture = nullptr;
    m_effect = nullptr;
}

void cEmitterSet::SetEffect(const std::string& effectName) {
    m_effectName = effectName;
    cShaderResource* found = FindResource<cShaderResource>(effectName);
    cResource* old = m_effect;
    Release(old);
    m_effect = found;
}

void cEmitterSet::Render() {}
