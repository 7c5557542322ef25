/*
 * Turns one model subset into the texture bindings of a draw. Init resolves the texture names
 * once; afterwards Apply and ApplyToEffect ask GetStageTexture what each stage shows and bind the
 * answer. The scroll offset is written into the texture's transform just before binding, so a new
 * offset takes effect at the next apply call.
 */
#include "source/directx/material_controller.h"

#include <algorithm>

#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/resource/resource_group.h"
#include "sources/win32/file_system.h"

cMaterialController::cMaterialController(const sModelSubset& subset) {
    Init(subset);
}

cMaterialController::~cMaterialController() = default;

std::string cMaterialController::TextureName(const std::string& file) {
    return ToLower(sFileRecord(file).baseName);
}

void cMaterialController::Init(const sModelSubset& subset) {
    m_offsetU = 0.0f;
    m_offsetV = 0.0f;
    m_startIndex = subset.startIndex;
    m_triangleCount = subset.triangleCount;
    m_matrices = subset.matrices;
    size_t stages = subset.textures.size();
    if (stages > kMaxStages) {
        ZT_LOG(1, "A model subset names %u textures; only the first %u stages are drawn",
               static_cast<unsigned>(stages), static_cast<unsigned>(kMaxStages));
        stages = kMaxStages;
    }
    m_stageTextures.assign(stages, nullptr);
    // Emptied before the resize so that a repeated Init starts from fresh entries; a resize alone
    // would keep the old texture on a stage whose new name is empty.
    m_textures.clear();
    m_textures.resize(stages);
    m_named.assign(stages, false);
    for (size_t i = 0; i < stages; ++i) {
        const std::string name = TextureName(subset.textures[i]);
        // Recorded apart from the resource, so GetStageTexture can tell a stage meant to have no
        // picture from one whose picture was not found.
        m_named[i] = !name.empty();
        if (!name.empty())
            m_textures[i].SetByName(name);
    }
}

void cMaterialController::SetStageTexture(uint32_t stage, cTexture* texture) {
    if (stage < m_stageTextures.size())
        m_stageTextures[stage] = texture;
}

cTexture* cMaterialController::GetStageTexture(uint32_t stage) const {
    if (stage >= m_stageTextures.size())
        return nullptr;
    if (m_stageTextures[stage])
        return m_stageTextures[stage];
    cTextureResource* resource = m_textures[stage].Get();
    cTexture* texture = resource ? resource->GetTexture() : nullptr;
    if ((!texture || texture->IsEmpty()) && m_named[stage]) {
        // A named picture that is missing or could not be read is drawn as such, never with the picture the
        // stage held from the draw before.
        cGraphics* graphics = cGraphics::Peek();
        if (cTexture* missing = graphics ? graphics->GetMissingPicture() : nullptr)
            return missing;
    }
    return texture;
}

void cMaterialController::ApplyOffset(cTexture* texture) const {
    cMatrix& transform = texture->GetTransform();
    // Overwrites the translation instead of adding to it, so repeated draws do not pile the offset
    // up. With a scale of 0.5 and an offset of 0.25 the entry becomes 0.125, a quarter of the
    // scaled picture.
    transform.m[2][0] = transform.m[0][0] * m_offsetU;
    transform.m[2][1] = transform.m[1][1] * m_offsetV;
}

void cMaterialController::Apply() {
    const uint32_t stages = GetStageCount();
    for (uint32_t i = 0; i < stages; ++i) {
        if (cTexture* texture = GetStageTexture(i)) {
            ApplyOffset(texture);
            texture->Apply(i);
        } else {
            cTexture::ResetStage(i);
        }
    }
    // Otherwise a model with fewer textures would be drawn with the later stages of the one before
    // it.
    for (uint32_t i = stages; i < kMaxStages; ++i)
        cTexture::ResetStage(i);
}

void cMaterialController::ApplyToEffect(cShaderEffect* effect) {
    if (!effect) {
        Apply();
        return;
    }
    // Names beyond the effect's texture slots are skipped on this path, though Apply can bind
    // them.
    const uint32_t stages = std::min(GetStageCount(), cShaderEffect::kTextureSlots);
    for (uint32_t i = 0; i < stages; ++i) {
        if (cTexture* texture = GetStageTexture(i)) {
            ApplyOffset(texture);
            effect->SetTexture(i, texture);
        }
    }
}
