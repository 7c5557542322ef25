#pragma once
// The "render_target" object: while its visual plays an animation (or always, with "force"), its subtree
// is drawn into an off-screen texture that the visual then shows in the object's colour, on a model or on
// the full screen, so that the subtree fades, tints or deforms as one picture. Idle, the subtree is drawn
// directly in the scene's order.
//
// Post effects inside the subtree capture in their update, before the object draws: the object takes
// their render targets off the stack after the subtree's update and puts them back, inside its own target,
// when it draws.

#include <cstdint>
#include <string>

#include "source/scene/game_object.h"
#include "source/scene/render_target_visual.h"

class cRenderTargetObject : public cGameObject {
public:
    static constexpr size_t kDrawListReserve = 30000;
    static constexpr uint32_t kDefaultFill = 0x303030;

    cRenderTargetObject(const std::string& name, cGameObject* parent);
    ~cRenderTargetObject() override;

    std::string GetTypeName() const override { return "render_target"; }
    void Draw() override;
    void CollectDrawItems(tDrawList& list, cCamera*& camera) override;
    void Update(float dt) override;

    // The visual plays an animation, or "force" is set.
    bool IsActive();
    cRenderTargetVisual* GetTargetVisual() const { return m_visual; }
    uint32_t GetFillColor() const { return m_fillColor; }
    // The render-target levels the subtree's last update pushed (0 while idle).
    int GetExtraLevels() const { return m_extraLevels; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cRenderTargetObject(name, parent);
    }

private:
    // "fill_color": set as hexadecimal without prefix, read back in decimal.
    void SetFillColorText(std::string& text);
    void GetFillColorText(std::string& text);

    cRenderTargetVisual* m_visual;
    tDrawList m_drawList;
    int m_extraLevels = 0;
    bool m_force = false;
    bool m_collecting = false;
    uint32_t m_fillColor = kDefaultFill;
};
