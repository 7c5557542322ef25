#pragma once
// A chain of shader effects run over a captured picture of part of the scene. The owner pushes one render
// target per effect (BeginCapture), draws what the effect covers into the top one, then Render draws each
// captured level as a screen quad through every pass of its effect, so that the last effect's output lands
// on the level below. RenderBlended also fades the processed picture against the captured one with the
// effect "pe_default".
//
// Quads are laid out for a 1024 x 768 screen with y upwards, offset by half a pixel so that texels fall on
// pixels. A pass may write only part of the screen (its "fScaleX" and "fScaleY" annotations); the next
// pass samples that part.

#include <cstdint>
#include <string>
#include <vector>

#include "source/directx/graphics_object.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/vertex_buffer.h"

class cPostEffect : public cDirectXGraphicsObject {
public:
    // One screen-quad vertex: position and one texture pair (format XYZ | TEX1).
    struct sVertex {
        float x, y, z;
        float u, v;
    };
    static constexpr uint32_t kVertexFormat = platform::fvf::kXyz | platform::fvf::Tex(1);
    static constexpr uint32_t kInitialVertices = 40;
    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;

    // An empty chain; the blend effect is "pe_default" when there is one.
    cPostEffect();
    ~cPostEffect() override;

    // Appends the effects named in a comma-separated list (each name trimmed; names of no effect are
    // skipped, effects that could not be loaded are left out with a log line) and lays the quads out again.
    void Setup(const std::string& effectNames);
    // One render target per effect of the chain; the owner draws into the top one.
    void BeginCapture();
    // Draws the chain over the captured levels; nothing for an empty chain. The chain ends early when the
    // render-target stack runs out.
    void Render();
    // Render, then the captured picture over the result with alpha 1 - amount.
    void RenderBlended(float amount);

    size_t GetChainLength() const { return m_chain.size(); }
    cShaderResource* GetChainEffect(size_t i) const { return i < m_chain.size() ? m_chain[i].Get() : nullptr; }
    cShaderResource* GetBlendEffect() const { return m_blend.Get(); }
    // The laid-out quads, four vertices each: one per pass of the chain, then the full-screen one.
    const std::vector<sVertex>& GetQuads() const { return m_quads; }
    const cVertexBuffer& GetVertexBuffer() const { return m_vertices; }

private:
    void LayOutQuads();
    // Draws the chain; returns the quad that follows the last drawn effect's quads.
    uint32_t DrawChain();
    void DrawQuad(uint32_t quad);

    std::vector<cResourceRef<cShaderResource>> m_chain;
    cResourceRef<cShaderResource> m_blend;
    cVertexBuffer m_vertices;
    std::vector<sVertex> m_quads;
    std::vector<uint32_t> m_passQuads; // quads laid out per chain effect
};
