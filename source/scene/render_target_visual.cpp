#include "source/scene/render_target_visual.h"

#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/stencil_buffer.h"
#include "source/directx/texture.h"
#include "source/scene/game_object.h"

namespace {

// The 1024 x 768 screen, y upwards, half a pixel off so that texels fall on pixels (as the post effects'
// quads): x from -0.5 to 1023.5, y from 0.5 to 768.5, the texture's top row at the top.
const cRenderTargetVisual::sQuadVertex kScreenQuad[6] = {
    {-0.5f, 768.5f, 0.0f, 0.0f, 0.0f}, {1023.5f, 768.5f, 0.0f, 1.0f, 0.0f}, {1023.5f, 0.5f, 0.0f, 1.0f, 1.0f},
    {-0.5f, 768.5f, 0.0f, 0.0f, 0.0f}, {1023.5f, 0.5f, 0.0f, 1.0f, 1.0f},   {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f},
};

} // namespace

cRenderTargetVisual::cRenderTargetVisual(cGameObject* owner)
    : cModelInstanceVisual(owner), m_quad(kQuadFormat, nullptr, 0) {
    // A target without a model shows on the quad: descriptions that name no model never call SetModel.
    m_quad.Fill(kScreenQuad, 6);
}

void cRenderTargetVisual::PlayAnimation(const std::string& clip) {
    Play(clip, 0.0f);
}

void cRenderTargetVisual::SetAnimationPosition(float value) {
    if (cAnimator* animator = GetAnimator())
        animator->SetTime(value);
}

void cRenderTargetVisual::SetModel(const std::string& modelName) {
    BindModel(modelName);
}

void cRenderTargetVisual::BeginTarget(uint32_t fillArgb) {
    cGraphics* graphics = cGraphics::Peek();
    if (!graphics)
        return;
    graphics->SetSeparateAlphaBlend(true, platform::kOpMax);
    graphics->PushRenderTarget();
    const int32_t top = graphics->GetRenderTargetIndex();
    const std::vector<cTexture*>& targets = graphics->GetRenderTargets();
    if (top >= 0 && static_cast<size_t>(top) < targets.size() && targets[static_cast<size_t>(top)] &&
        !targets[static_cast<size_t>(top)]->IsEmpty()) {
        targets[static_cast<size_t>(top)]->Clear(fillArgb);
        cStencilBuffer::Clear();
    }
}

void cRenderTargetVisual::EndTarget() {
    cGraphics* graphics = cGraphics::Peek();
    if (!graphics)
        return;
    cTexture* texture = graphics->PopRenderTarget();
    graphics->SetSeparateAlphaBlend(false, platform::kOpAdd);
    cGraphics::SetWorldTransform(owner->transform.world);
    if (HasModel()) {
        m_instance.SetSubsetTexture(0, texture);
        m_instance.Render(m_color);
        // The stack's textures are made again by a device reset: the instance keeps no pointer to one.
        m_instance.SetSubsetTexture(0, nullptr);
        return;
    }
    if (texture)
        texture->Apply(0);
    if (cIndexBuffer* indices = graphics->GetQuadIndexBuffer())
        indices->Apply();
    m_quad.Apply();
    cGraphics::DrawColored(0, 2, m_color);
}
