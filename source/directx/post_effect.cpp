/*
 * Builds a list of screen quads from the passes of a chain of effects, then draws the chain by
 * popping captured render targets one at a time. Setup fills the chain and lays out its quads;
 * each frame BeginCapture pushes the targets, the owner draws, and Render or RenderBlended pops
 * them again. The chain must keep its length between capture and drawing, since pushes and pops
 * are both counted by it. Quad numbers follow chain order, so layout and drawing have to walk the
 * effects and passes alike.
 */
#include "source/directx/post_effect.h"

#include <algorithm>

#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/string_utils.h"

namespace {

// A pass annotation read as a float, 1 when the pass has none.
float PassScale(cShaderEffect* effect, uint32_t pass, const char* name) {
    float value = 1.0f;
    cEffectParameter annotation = effect->GetPassAnnotation(pass, name);
    // Scales are multiplied together, so 1 leaves the running size as it was.
    if (!annotation.IsValid() || !effect->GetFloat(annotation.handle, value))
        return 1.0f;
    return value;
}

} // namespace

cPostEffect::cPostEffect() : m_vertices(kVertexFormat, nullptr, 0) {
    m_vertices.Reserve(kInitialVertices);
    m_vertices.SetCount(kInitialVertices);
    m_blend.SetByName("pe_default");
}

cPostEffect::~cPostEffect() = default;

void cPostEffect::Setup(const std::string& effectNames) {
    size_t begin = 0;
    while (begin <= effectNames.size()) {
        // Without a further comma the name runs to the end, and begin then moves past the size,
        // which ends the loop. An empty list yields one empty name and adds nothing.
        size_t comma = effectNames.find(',', begin);
        if (comma == std::string::npos)
            comma = effectNames.size();
        std::string name = effectNames.substr(begin, comma - begin);
        begin = comma + 1;
        TrimString(name);
        if (name.empty())
            continue;
        cResourceRef<cShaderResource> effect(name);
        if (!effect)
            continue; // names of no effect are skipped
        if (!effect->GetEffect()) {
            ZT_LOG(1, "Post effect: effect '%s' could not be loaded and is left out", name.c_str());
            continue;
        }
        m_chain.push_back(effect);
    }
    // Laid out from scratch because scales accumulate over the whole chain and the full-screen
    // quad must stay last.
    LayOutQuads();
}

void cPostEffect::LayOutQuads() {
    m_quads.clear();
    m_passQuads.assign(m_chain.size(), 0);
    float sx = 1.0f, sy = 1.0f;
    for (size_t i = 0; i < m_chain.size(); ++i) {
        cShaderEffect* effect = m_chain[i]->GetEffect();
        const uint32_t passes = effect ? effect->GetPassCount() : 0;
        m_passQuads[i] = passes;
        for (uint32_t p = 0; p < passes; ++p) {
            // The quad samples what the previous pass wrote and writes its own part of the screen.
            const float u = sx, v = 1.0f - sy;
            // The scales carry over from pass to pass and from effect to effect. If the first pass
            // has 0.5 for both, it samples the whole picture (u 1, v 0) and writes up to x 511.5
            // and y 384.5; the next samples up to u 0.5 and from v 0.5 down to 1.
            sx *= PassScale(effect, p, "fScaleX");
            sy *= PassScale(effect, p, "fScaleY");
            const float right = sx * kScreenWidth - 0.5f, top = sy * kScreenHeight + 0.5f;
            m_quads.push_back({-0.5f, 0.5f, 0.0f, 0.0f, 1.0f});
            m_quads.push_back({-0.5f, top, 0.0f, 0.0f, v});
            m_quads.push_back({right, top, 0.0f, u, v});
            m_quads.push_back({right, 0.5f, 0.0f, u, 1.0f});
        }
    }
    const float right = kScreenWidth - 0.5f, top = kScreenHeight + 0.5f;
    m_quads.push_back({-0.5f, 0.5f, 0.0f, 0.0f, 1.0f});
    m_quads.push_back({-0.5f, top, 0.0f, 0.0f, 0.0f});
    m_quads.push_back({right, top, 0.0f, 1.0f, 0.0f});
    m_quads.push_back({right, 0.5f, 0.0f, 1.0f, 1.0f});
    m_vertices.Fill(m_quads.data(), static_cast<uint32_t>(m_quads.size()));
}

void cPostEffect::BeginCapture() {
    cGraphics* graphics = cGraphics::Peek();
    if (!graphics)
        return;
    for (size_t i = 0; i < m_chain.size(); ++i)
        graphics->PushRenderTarget();
}

void cPostEffect::DrawQuad(uint32_t quad) {
    // The quad is chosen by the base vertex, so the same six indices serve them all: quad 3 starts
    // at vertex 12.
    if (cGraphics::s_device)
        cGraphics::s_device->DrawIndexedTriangles(static_cast<int32_t>(4 * quad), 0, m_vertices.GetCount(), 0, 2);
}

uint32_t cPostEffect::DrawChain() {
    cGraphics* graphics = cGraphics::Peek();
    uint32_t quad = 0;
    if (!graphics || !cGraphics::s_device)
        return quad;
    m_vertices.Apply();
    if (cIndexBuffer* indices = graphics->GetQuadIndexBuffer())
        indices->Apply();
    cGraphics::SetWorldTransform(cMatrix::Identity());
    for (size_t i = 0; i < m_chain.size(); ++i) {
        // The pop exposes the level below as the target, so this effect's output becomes the
        // picture the next one pops.
        cTexture* captured = graphics->PopRenderTarget();
        if (!captured)
            break;
        const uint32_t quads = m_passQuads[i];
        if (cShaderEffect* effect = m_chain[i]->GetEffect()) {
            effect->SetTexture(0, captured);
            // A technique with more passes than were laid out repeats its last quad.
            for (uint32_t pass = 0; effect->NextPass(); ++pass) {
                // With two quads laid out, a third pass (index 2) draws quad 1 again. The test for
                // zero keeps quads - 1 from wrapping around.
                if (quads)
                    DrawQuad(quad + std::min(pass, quads - 1));
            }
        }
        quad += quads;
    }
    return quad;
}

void cPostEffect::Render() {
    if (!m_chain.empty())
        DrawChain();
}

void cPostEffect::RenderBlended(float amount) {
    // Nothing was captured without a chain, and the level below is not ours to blend.
    if (m_chain.empty())
        return;
    cGraphics* graphics = cGraphics::Peek();
    cTexture* captured = nullptr;
    // Fetched before DrawChain, whose pops lower the index.
    if (graphics && graphics->GetRenderTargetIndex() >= 0)
        captured = graphics->GetRenderTargets()[static_cast<size_t>(graphics->GetRenderTargetIndex())];
    // After a complete chain this is the full-screen quad: effects of 2 and 1 passes use quads 0
    // to 2 and leave 3.
    const uint32_t quad = DrawChain();
    cShaderEffect* blend = m_blend ? m_blend->GetEffect() : nullptr;
    if (!blend || !captured)
        return;
    blend->SetTexture(0, captured);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f - amount};
    blend->SetColor(colour);
    while (blend->NextPass())
        DrawQuad(quad);
}
