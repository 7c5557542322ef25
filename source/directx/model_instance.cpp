#include "source/directx/model_instance.h"

#include <cmath>
#include <cstring>

#include "source/directx/graphics.h"
#include "source/directx/index_buffer.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/skeletal_animator.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"

using namespace platform;

namespace {

cVector3d ReadPosition(const uint8_t* positions, uint32_t stride, uint32_t index) {
    cVector3d p;
    std::memcpy(&p, positions + static_cast<size_t>(index) * stride, sizeof(p));
    return p;
}

// Whether the ray (origin o, direction d) hits the triangle in front of its origin: the hit point on the
// triangle's plane, projected onto the coordinate plane the normal leans on least, inside the triangle.
bool HitsTriangle(const cVector3d& a, const cVector3d& b, const cVector3d& c, const cVector3d& o,
                  const cVector3d& d) {
    const cVector3d e = b - a, f = c - a;
    cVector3d n = cVector3d::Cross(e, f);
    const float length = n.Length();
    // A triangle without area has no plane to hit.
    if (!(length > 0.0001f))
        return false;
    n *= 1.0f / length;
    const float constant = -cVector3d::Dot(n, a);
    const float q = cVector3d::Dot(d, n);
    if (std::fabs(q) < 0.0001f)
        return false;
    const float t = -(cVector3d::Dot(n, o) + constant) / q;
    if (!(t > 0.0f))
        return false;
    const cVector3d p = o + d * t - a;
    // The two axes kept: the normal's largest component is dropped (x or y on a tie, z only when larger).
    const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    int u = 1, v = 2; // drop x
    if (nz > nx && nz > ny) {
        u = 0;
        v = 1;
    } else if (ny > nx) {
        u = 0;
        v = 2;
    }
    const float ev[3] = {e.x, e.y, e.z}, fv[3] = {f.x, f.y, f.z}, pv[3] = {p.x, p.y, p.z};
    const float det = ev[u] * fv[v] - ev[v] * fv[u];
    if (det == 0.0f)
        return false;
    const float alpha = (pv[u] * fv[v] - pv[v] * fv[u]) / det;
    const float beta = (ev[u] * pv[v] - ev[v] * pv[u]) / det;
    return beta >= 0.0f && beta <= 1.0f && alpha >= 0.0f && alpha + beta <= 1.0f;
}

// A ray parallel to the triangle: the crossing of its line with the edge a-b in the XY plane.
bool HitsEdgeXY(const cVector3d& a, const cVector3d& b, const cVector3d& o, const cVector3d& d, float& distance) {
    const float denominator = d.y * (a.x - b.x) + d.x * (b.y - a.y);
    if (!(std::fabs(denominator) >= 0.00001f))
        return false;
    // o + t d = a + s (b - a), solved for s.
    const float s = ((o.x - a.x) * d.y - (o.y - a.y) * d.x) / -denominator;
    const float x = a.x + s * (b.x - a.x), y = a.y + s * (b.y - a.y);
    if (!(x > std::fmin(a.x, b.x) && x <= std::fmax(a.x, b.x)))
        return false;
    if (!(y >= std::fmin(a.y, b.y) && y <= std::fmax(a.y, b.y)))
        return false;
    distance = (o - cVector3d(x, y, 0.0f)).Length();
    return true;
}

// Moller-Trumbore: the distance along the ray in multiples of d (negative behind the origin); a ray parallel
// to the triangle falls back to its edges in the XY plane.
bool PicksTriangle(const cVector3d& a, const cVector3d& b, const cVector3d& c, const cVector3d& o,
                   const cVector3d& d, float& distance) {
    const cVector3d e1 = b - a, e2 = c - a;
    const cVector3d p = cVector3d::Cross(d, e2);
    const float det = cVector3d::Dot(e1, p);
    if (std::fabs(det) < 0.00001f) {
        bool hit = false;
        distance = cModelControllerBase::kNoHitDistance;
        const cVector3d* edges[3][2] = {{&a, &b}, {&b, &c}, {&a, &c}};
        for (const auto& edge : edges) {
            float along = 0.0f;
            if (HitsEdgeXY(*edge[0], *edge[1], o, d, along)) {
                hit = true;
                distance = std::fmin(distance, along);
            }
        }
        return hit;
    }
    const cVector3d s = o - a;
    const float inverse = 1.0f / det;
    const float u = inverse * cVector3d::Dot(s, p);
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const cVector3d q = cVector3d::Cross(s, e1);
    const float v = inverse * cVector3d::Dot(d, q);
    if (!(v >= 0.0f && u + v <= 1.0f))
        return false;
    distance = inverse * cVector3d::Dot(e2, q);
    return true;
}

} // namespace

cModelControllerBase::cModelControllerBase() = default;

cModelControllerBase::cModelControllerBase(const cModelControllerBase& other) {
    *this = other;
}

cModelControllerBase::~cModelControllerBase() {
    // The animator may still reach the own vertices while it goes.
    m_animator.reset();
}

cModelControllerBase& cModelControllerBase::operator=(const cModelControllerBase& other) {
    if (this == &other)
        return *this;
    m_animator.reset();
    m_resource = other.m_resource;
    m_model = other.m_model;
    m_effect = other.m_effect;
    m_indices = other.m_indices;
    m_ownIndices = other.m_ownIndices;
    m_ownTriangles = other.m_ownTriangles;
    m_batchVertexStep = other.m_batchVertexStep;
    m_materials = other.m_materials;
    if (other.m_animator)
        m_animator.reset(other.m_animator->Clone(this));
    RemakeOwnVertices();
    return *this;
}

void cModelControllerBase::SetModel(const cResourceRef<cModelResource>& model) {
    // The old animator reads the old model's data: it goes before that model may.
    m_animator.reset();
    m_resource = model;
    m_model = m_resource ? m_resource->GetModel() : nullptr;
    m_indices = m_model ? m_model->indexBuffer : nullptr;
    m_ownIndices = false;
    m_ownTriangles = 0;
    m_batchVertexStep = 0;
    m_materials.clear();
    if (m_model) {
        // The model's pictures are its own: one that cannot be loaded names the model.
        cResourceUser user(std::string("model ") + m_resource->GetName());
        m_materials.reserve(m_model->subsets.size());
        for (const sModelSubset& subset : m_model->subsets)
            m_materials.emplace_back(subset);
    }
    if (m_model) {
        if (!m_model->skeletalAnimations.empty()) {
            auto* skeletal = new cSkeletalAnimator(this);
            m_animator.reset(skeletal);
            skeletal->Init(*m_model);
        } else if (!m_model->morph.tracks.empty()) {
            m_animator.reset(new cMorphingAnimator(this, m_model->morph));
        } else if (m_model->textureAnimation.frameCount != 0) {
            m_animator.reset(new cTextureAnimator(this, m_model->textureAnimation));
        }
    }
    RemakeOwnVertices();
}

void cModelControllerBase::RemakeOwnVertices() {
    m_ownVertices.Release();
    m_useModelVertices = false;
    m_drawVertices = m_model ? m_model->vertexBuffer : nullptr;
    if (m_animator && m_animator->IsSoftwareSkinned())
        GetVertexBuffer();
}

void cModelControllerBase::SetResource(const std::string& effectName) {
    m_effect.SetByName(effectName);
}

cShaderEffect* cModelControllerBase::GetEffect() const {
    return m_effect ? m_effect->GetEffect() : nullptr;
}

cVertexBuffer* cModelControllerBase::GetVertexBuffer() {
    if (!m_ownVertices && m_model) {
        auto* vertices = new cVertexBuffer(m_model->fvf, m_model->elements.empty() ? nullptr : m_model->elements.data(),
                                           static_cast<uint32_t>(m_model->elements.size()));
        // Only vertices an animator rewrites (and writes again after a reset) may lose their contents to
        // one; vertices written once by their owner (the grid overlay) must survive it.
        vertices->SetDynamic(m_animator != nullptr);
        vertices->Fill(m_model->vertices.data(), m_model->GetVertexCount());
        m_ownVertices.Reset(vertices);
        if (!m_useModelVertices)
            m_drawVertices = vertices;
    }
    return m_ownVertices.Get();
}

void cModelControllerBase::SetIndexBuffer(cIndexBuffer* indices, uint32_t triangleCount,
                                          uint32_t batchVertexStep) {
    m_ownIndices = indices != nullptr;
    m_indices = indices ? indices : (m_model ? m_model->indexBuffer : nullptr);
    m_ownTriangles = indices ? triangleCount : 0;
    m_batchVertexStep = indices ? batchVertexStep : 0;
}

void cModelControllerBase::UseModelVertices(bool use) {
    m_useModelVertices = use;
    m_drawVertices = m_model ? m_model->vertexBuffer : nullptr;
    if (!use && m_ownVertices)
        m_drawVertices = m_ownVertices.Get();
}

void cModelControllerBase::ApplyTextureOffsets(float u, float v) {
    for (cMaterialController& material : m_materials)
        material.SetTextureOffset(u, v);
}

void cModelControllerBase::SetSubsetTexture(uint32_t subset, cTexture* texture) {
    if (subset < m_materials.size())
        m_materials[subset].SetStageTexture(0, texture);
}

const uint8_t* cModelControllerBase::GetPositions(uint32_t& stride, uint32_t& count) const {
    stride = 0;
    count = 0;
    if (!m_model)
        return nullptr;
    // The vertices as drawn; the own buffer's processor copy is read without a lock, which would send it
    // to the GPU again.
    const cVertexBuffer* drawn = m_drawVertices;
    if (drawn && drawn == m_ownVertices.Get() && drawn->GetBuffer() && drawn->GetStride() >= 12) {
        stride = drawn->GetStride();
        count = drawn->GetCount();
        return drawn->GetBuffer()->GetData();
    }
    stride = m_model->GetStride();
    count = m_model->GetVertexCount();
    return stride >= 12 ? m_model->vertices.data() : nullptr;
}

bool cModelControllerBase::RayHit(const sRay& ray) {
    if (!m_model || !m_model->rayBox.IntersectsRay(ray))
        return false;
    uint32_t stride = 0, count = 0;
    const uint8_t* positions = GetPositions(stride, count);
    if (!positions)
        return false;
    const std::vector<uint16_t>& indices = m_model->indices;
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count)
            continue;
        if (HitsTriangle(ReadPosition(positions, stride, indices[i]), ReadPosition(positions, stride, indices[i + 1]),
                         ReadPosition(positions, stride, indices[i + 2]), ray.origin, ray.direction))
            return true;
    }
    return false;
}

bool cModelControllerBase::Pick(const sRay& ray, cVector3d& point) {
    if (!m_model || !m_model->rayBox.IntersectsRay(ray))
        return false;
    uint32_t stride = 0, count = 0;
    const uint8_t* positions = GetPositions(stride, count);
    bool hit = false;
    float best = kNoHitDistance;
    const std::vector<uint16_t>& indices = m_model->indices;
    for (size_t i = 0; positions && i + 3 <= indices.size(); i += 3) {
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count)
            continue;
        float distance = 0.0f;
        if (PicksTriangle(ReadPosition(positions, stride, indices[i]), ReadPosition(positions, stride, indices[i + 1]),
                          ReadPosition(positions, stride, indices[i + 2]), ray.origin, ray.direction, distance)) {
            hit = true;
            if (distance < best)
                best = distance;
        }
    }
    point = ray.origin + ray.direction.Normalized() * best;
    return hit;
}

void cModelInstance::Render(const sColor& colour) {
    if (!m_indices || !m_model)
        return;
    cShaderEffect* effect = GetEffect();
    // First: the animator may switch the vertices drawn (skinning by the effect draws the model's own).
    if (m_animator)
        m_animator->SetShaderParams(effect);
    if (!m_drawVertices)
        return;
    m_drawVertices->Apply();
    m_indices->Apply();
    cGpuDevice* device = cGraphics::s_device;
    const uint32_t vertexCount = m_drawVertices->GetCount();
    auto draw = [&](const cMaterialController& material) {
        if (!device)
            return;
        if (!m_ownIndices) {
            device->DrawIndexedTriangles(0, 0, vertexCount, material.GetStartIndex(), material.GetTriangleCount());
            return;
        }
        // The given buffer in batches: each repeats the whole buffer over the next stretch of vertices.
        const uint32_t perBatch = m_indices->GetCount() / 3;
        if (perBatch == 0)
            return;
        for (uint32_t left = m_ownTriangles, batch = 0; left > 0; ++batch) {
            const uint32_t count = left < perBatch ? left : perBatch;
            const uint64_t base = static_cast<uint64_t>(batch) * m_batchVertexStep;
            if (base >= vertexCount || base > 0x7FFFFFFFu)
                break;
            device->DrawIndexedTriangles(static_cast<int32_t>(base), 0,
                                         vertexCount - static_cast<uint32_t>(base), 0, count);
            left -= count;
            if (m_batchVertexStep == 0 && left > 0)
                break; // without a step a repetition would draw the same triangles again
        }
    };
    // The triangles drawn: the subsets', or those of the given index buffer once.
    auto triangles = [&](const cMaterialController& material) {
        return m_ownIndices ? m_ownTriangles : material.GetTriangleCount();
    };

    if (effect) {
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        effect->SetColor(rgba);
        for (cMaterialController& material : m_materials) {
            material.ApplyToEffect(effect);
            cGraphics::s_drawCallCount += 1;
            cGraphics::s_triangleCount += triangles(material);
            while (effect->NextPass())
                draw(material);
            if (m_ownIndices)
                break;
        }
        return;
    }

    if (device) {
        cGraphics* graphics = cGraphics::Peek();
        if (graphics && graphics->IsLighting()) {
            sGpuMaterial surface;
            surface.diffuse = sGpuColor{colour.r, colour.g, colour.b, colour.a};
            surface.ambient = surface.diffuse;
            device->SetMaterial(surface);
            device->SetRenderState(kRsDiffuseMaterialSource, kSourceMaterial);
            device->SetStageState(0, kTsColorArg2, kArgDiffuse);
            device->SetStageState(0, kTsAlphaArg2, kArgDiffuse);
        } else {
            device->SetRenderState(kRsTextureFactor, cGraphics::MakeARGB(colour.a, colour.r, colour.g, colour.b));
            device->SetStageState(0, kTsColorArg2, kArgFactor);
            device->SetStageState(0, kTsAlphaArg2, kArgFactor);
        }
    }
    for (cMaterialController& material : m_materials) {
        material.Apply();
        cGraphics::s_triangleCount += triangles(material);
        cGraphics::s_drawCallCount += 1;
        draw(material);
        if (m_ownIndices)
            break;
    }
    for (uint32_t stage = 1; stage < cMaterialController::kMaxStages; ++stage)
        cTexture::ResetStage(stage);
}
