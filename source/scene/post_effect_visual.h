#pragma once
// The visual of the "posteffect" and "motionblur" objects: a post effect whose chain is named by the
// owner's "effect". In its update it pushes one render target per effect, so that what the frame draws
// next goes into them; in its draw it runs the chain over that picture onto the level below, blended
// with the unprocessed picture while the owner is partly transparent.

#include <string>

#include "source/directx/post_effect.h"
#include "source/scene/object_visual.h"

class cPostEffectVisual : public cDefaultVisual {
public:
    // Binds "effect" (set only) on the owner.
    explicit cPostEffectVisual(cGameObject* owner);

    // Appends the effects of a comma-separated list of names to the chain.
    void SetEffect(const std::string& effectNames);
    // Captures while the owner is shown, active and more than faintly visible.
    void Update(float dt) override;
    // Runs the chain over what was captured since the update.
    void Draw() override;

    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }
    bool IsCaptured() const { return m_captured; }
    cPostEffect& GetPostEffect() { return m_effect; }

private:
    void SetEffectText(std::string& effectNames) { SetEffect(effectNames); }

    cPostEffect m_effect;
    bool m_active = true;
    bool m_captured = false;
};
