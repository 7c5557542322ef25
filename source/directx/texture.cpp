#include "source/directx/texture.h"

#include "source/directx/graphics.h"
#include "source/directx/shader/shader_effect.h"
#include "source/log.h"

platform::eGpuFormat ToGpuFormat(ePixelFormat format) {
    // The engine's codes 1..9 are the platform's codes.
    return format >= PF_R8G8B8 && format <= PF_DXT1 ? static_cast<platform::eGpuFormat>(format)
                                                    : platform::eGpuFormat::Unknown;
}

ePixelFormat ToEngineFormat(platform::eGpuFormat format) {
    uint32_t code = static_cast<uint32_t>(format);
    return code >= PF_R8G8B8 && code <= PF_DXT1 ? static_cast<ePixelFormat>(code) : PF_NONE;
}

cTexture::cTexture() = default;

cTexture::cTexture(uint32_t width, uint32_t height, ePixelFormat format, platform::eGpuPool pool,
                   bool renderTarget)
    : m_width(width), m_height(height), m_format(format), m_renderTarget(renderTarget), m_pool(pool) {
    m_imageRect[2] = static_cast<int32_t>(width);
    m_imageRect[3] = static_cast<int32_t>(height);
    Create();
    if (!m_texture) {
        ZT_LOG(2, "Create texture failed ( %x ) w: %i, h: %i\n", platform::kGpuInvalidCall,
               static_cast<int>(width), static_cast<int>(height));
        return;
    }
    if (renderTarget)
        m_listed = AddDeviceObject(this);
}

cTexture::~cTexture() {
    Unbind();
    if (m_listed)
        RemoveDeviceObject(this);
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

void cTexture::Create() {
    if (cGraphics::s_device && m_width && m_height)
        m_texture = cGraphics::s_device->CreateTexture(m_width, m_height, ToGpuFormat(m_format), m_pool,
                                                       m_renderTarget);
}

cTexture* cTexture::CreateRenderTarget() {
    uint32_t width = 0, height = 0;
    if (cGraphics::s_device) {
        if (platform::cGpuTexture* target = cGraphics::s_device->GetRenderTarget()) {
            width = target->GetWidth();
            height = target->GetHeight();
            target->Release();
        }
    }
    return new cTexture(width, height, PF_A8R8G8B8, platform::eGpuPool::Default, true);
}

void cTexture::Apply(uint32_t stage) {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (stage >= platform::kGpuStages || !device)
        return;
    if (stage > 0) {
        cGraphics::s_textureBound[stage] = true;
        device->SetStageState(stage, platform::kTsColorOp, platform::kStageSelectArg1);
        device->SetStageState(stage, platform::kTsAlphaOp, platform::kStageModulate);
    }
    device->SetTransform(platform::kTransformTexture0 + stage, ToGpuMatrix(m_transform));
    device->SetTexture(stage, m_texture);
}

void cTexture::ResetStage(uint32_t stage) {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (stage == 0 || stage >= platform::kGpuStages || !cGraphics::s_textureBound[stage] || !device)
        return;
    device->SetStageState(stage, platform::kTsColorOp, platform::kStageDisable);
    device->SetStageState(stage, platform::kTsAlphaOp, platform::kStageDisable);
    device->SetTexture(stage, nullptr);
}

bool cTexture::SetOnEffect(const cEffectParameter& parameter) {
    return parameter.IsValid() && parameter.effect->SetTexture(parameter.handle, m_texture);
}

void cTexture::SetAsRenderTarget() {
    if (cGraphics::s_device && m_texture)
        cGraphics::s_device->SetRenderTarget(m_texture);
}

void cTexture::Clear(uint32_t argb) {
    if (cGraphics::s_device && m_texture)
        cGraphics::s_device->ColorFill(m_texture, argb);
}

// Every stage lets go of its texture, so that no binding keeps a released image alive.
void cTexture::Unbind() {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (!device)
        return;
    for (uint32_t stage = 0; stage < platform::kGpuStages; ++stage) {
        device->SetTexture(stage, nullptr);
        cGraphics::s_textureBound[stage] = false;
    }
}

void cTexture::OnDeviceLost() {
    Unbind();
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

void cTexture::OnDeviceReset() {
    if (!m_texture)
        Create();
}
