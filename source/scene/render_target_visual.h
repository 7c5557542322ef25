#pragma once
// The visual of the "render_target" object: the object draws its subtree between BeginTarget and
// EndTarget into a texture of the render-target stack, and EndTarget shows that texture in the object's
// colour on the visual's model, or without one on a quad covering the 1024 x 768 screen. Its animation
// slots drive the model's animator; the object draws through the texture while one plays.

#include <string>

#include "source/color.h"
#include "source/directx/vertex_buffer.h"
#include "source/scene/model_visual.h"

class cRenderTargetVisual : public cModelInstanceVisual {
public:
    // One corner of the screen quad: position and one texture pair (format XYZ | TEX1).
    struct sQuadVertex {
        float x, y, z;
        float u, v;
    };
    static constexpr uint32_t kQuadFormat = platform::fvf::kXyz | platform::fvf::Tex(1);

    explicit cRenderTargetVisual(cGameObject* owner);

    // Plays on channel 0 without fading.
    void PlayAnimation(const std::string& clip) override;
    void ResumeAnimation() override {}
    void SetAnimationTime(float) override {}
    // The value goes to the animator's time as it is (not scaled by the length).
    void SetAnimationPosition(float value) override;
    bool IsCurrentAnimation(const std::string&) override { return false; }
    std::string GetAnimationName() override { return name; }
    bool HitTest(const sRay&, cVector3d&) override { return false; }
    bool HitTestRay(const sRay&) override { return false; }
    // The owning object draws through BeginTarget and EndTarget.
    void Draw() override {}
    // Binds the named model; without one the texture goes on the screen quad.
    void SetModel(const std::string& modelName) override;

    // Pushes a render target, fills it with the colour (ARGB) and clears its depth; alpha is kept as the
    // largest written while it is drawn into.
    void BeginTarget(uint32_t fillArgb);
    // Pops the target and draws its texture with the owner's world matrix in the visual's colour.
    void EndTarget();
    void SetColor(const sColor& colour) { m_color = colour; }
    const sColor& GetColor() const { return m_color; }
    const cVertexBuffer& GetQuad() const { return m_quad; }

private:
    cVertexBuffer m_quad;
    sColor m_color;
};
