#pragma once
// Drawing of particle quads shared by both engines: one dynamic vertex buffer of format 0x142, filled and
// drawn in batches of at most kMaxQuadsPerDraw quads through the graphics' shared quad index buffer.

#include <cstdint>
#include <functional>

#include "source/particles/particle.h"

class cShaderEffect;
class cVertexBuffer;

// A dynamic buffer of the particle vertex format with room for that many vertices.
cVertexBuffer* NewParticleVertexBuffer(uint32_t reserve);

// Copies `count` quads starting at quad `first` (in draw order) to out.
using tQuadCopier = std::function<void(sParticleVertex* out, uint32_t first, uint32_t count)>;

// Draws `quads` quads, a batch at a time; with an effect, each batch once per pass. A batch whose buffer
// cannot be locked is not drawn. Returns the quads drawn.
uint32_t DrawParticleQuads(cVertexBuffer& buffer, uint32_t quads, const tQuadCopier& copy, cShaderEffect* effect);
