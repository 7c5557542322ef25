/*
 * Brackets a part of the frame with a post effect: Update begins the capture and Draw, which must
 * follow it, runs the chain and clears the flag, so a frame without a capture renders nothing.
 */
#include "source/scene/post_effect_visual.h"

#include "source/scene/game_object.h"

namespace {

// Below this the owner counts as gone: nothing is captured.
constexpr float kVisibleAlpha = 0.05f;

} // namespace

cPostEffectVisual::cPostEffectVisual(cGameObject* owner) : cDefaultVisual(owner) {
    owner->properties.BindAccessor("effect", cDelegateHolder<std::string&>(),
                                   MemberDelegate(this, &cPostEffectVisual::SetEffectText));
}

void cPostEffectVisual::SetEffect(const std::string& effectNames) {
    m_effect.Setup(effectNames);
}

void cPostEffectVisual::Update(float) {
    // The comparison is strict: alpha 0.05 captures nothing, 0.5 is captured and drawn blended,
    // and 1 takes the plain render.
    if (owner->properties.visibleInTree && m_active && owner->transform.worldColour.a > kVisibleAlpha) {
        m_captured = true;
        m_effect.BeginCapture();
    }
}

void cPostEffectVisual::Draw() {
    if (!m_active)
        return;
    if (m_captured) {
        const float alpha = owner->transform.worldColour.a;
        if (alpha < 1.0f)
            m_effect.RenderBlended(alpha);
        else
            m_effect.Render();
    }
    m_captured = false;
}
