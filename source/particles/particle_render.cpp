/*
 * Fills and draws particle quads in batches through one dynamic vertex buffer, which is locked,
 * filled by the caller's copier and unlocked again for each batch. The vertex buffer and the
 * graphics' shared quad indices are then applied before the draw calls, so the caller needs
 * neither index data nor batching of its own.
 */
#include "source/particles/particle_render.h"

#include <algorithm>

#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/vertex_buffer.h"

cVertexBuffer* NewParticleVertexBuffer(uint32_t reserve) {
    cVertexBuffer* buffer = new cVertexBuffer();
    buffer->SetDynamic(true);
    buffer->SetFormat(kParticleVertexFormat, nullptr, 0);
    if (reserve > 0)
        buffer->Reserve(std::min(reserve, 4 * kMaxQuadsPerDraw));
    return buffer;
}

uint32_t DrawParticleQuads(cVertexBuffer& buffer, uint32_t quads, const tQuadCopier& copy, cShaderEffect* effect) {
    cGraphics* graphics = cGraphics::Peek();
    cIndexBuffer* indices = graphics ? graphics->GetQuadIndexBuffer() : nullptr;
    if (!indices || quads == 0)
        return 0;
    uint32_t drawn = 0;
    // 16-bit indices reach 65536 vertices: larger counts go in several batches through the same buffer.
    buffer.SetCount(4 * std::min(quads, kMaxQuadsPerDraw));
    // The last batch takes the rest: 2.5 batches' worth of quads gives two full rounds and a half
    // one, with `first` telling the copier where to go on.
    for (uint32_t first = 0; first < quads; first += kMaxQuadsPerDraw) {
        const uint32_t count = std::min(quads - first, kMaxQuadsPerDraw);
        sParticleVertex* out = static_cast<sParticleVertex*>(buffer.Lock(0, 4 * count));
        if (!out)
            continue; // nothing copied: drawing would show stale or undefined vertices
        copy(out, first, count);
        buffer.Unlock();
        buffer.Apply();
        indices->Apply();
        if (effect) {
            while (effect->NextPass())
                cGraphics::DrawIndexedTriangles(4 * count, 2 * count);
        } else {
            // A quad is 4 vertices and 2 triangles, so 10 quads draw 40 and 20.
            cGraphics::DrawIndexedTriangles(4 * count, 2 * count);
        }
        drawn += count;
    }
    return drawn;
}
