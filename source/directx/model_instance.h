#pragma once
// One drawable use of a shared model: the state two uses of a model may differ in (a material controller per
// subset with its texture offset, an animator with its own playing state, private vertices when the
// animation rewrites them, a shader effect), the drawing with it, and ray queries against the model's
// triangles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/color.h"
#include "source/directx/animator.h"
#include "source/directx/graphics_object.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/material_controller.h"
#include "source/shared_ptr.h"

class cIndexBuffer;
class cModel;
class cShaderEffect;
class cTexture;
class cVertexBuffer;

class cModelControllerBase {
public:
    // What Pick answers when no triangle is hit: the point this far along the ray.
    static constexpr float kNoHitDistance = 100000.0f;

    cModelControllerBase();
    // An empty controller given the other's state (see operator=).
    cModelControllerBase(const cModelControllerBase& other);
    // Takes the other's model, effect and materials; the animator becomes a clone of the other's (no current
    // animation), with vertices of its own when it rewrites them.
    cModelControllerBase& operator=(const cModelControllerBase& other);
    virtual ~cModelControllerBase();

    // Binds the model of the handle (none for an empty handle or a model that failed to load): materials
    // per subset, the animator its data calls for, and own vertices when that animator rewrites them.
    void SetModel(const cResourceRef<cModelResource>& model);
    // The effect drawn with, by resource name; none (fixed-function drawing) for a name of no effect.
    void SetResource(const std::string& effectName);
    // The instance's own vertices, made from the model's on first use; they are drawn from then on. They
    // keep their contents across a device reset, except those of a model with an animator, which rewrites
    // them (dynamic).
    // Null without a model.
    cVertexBuffer* GetVertexBuffer();
    // Draws triangleCount triangles of the index buffer (not owned) over the own vertices in place of the
    // model's subsets, in the first material's state. A buffer holding fewer triangles is drawn again for
    // the rest, each repetition reading vertices batchVertexStep further on: 16-bit indices then reach
    // meshes of any size. Null gives the model's own drawing back.
    void SetIndexBuffer(cIndexBuffer* indices, uint32_t triangleCount, uint32_t batchVertexStep);
    // Passes the scroll offset to every material.
    void ApplyTextureOffsets(float u, float v);
    // A texture drawn in place of stage 0 of a subset (null gives the subset's own back).
    void SetSubsetTexture(uint32_t subset, cTexture* texture);
    // Draws the model's own vertices (effect skinning) instead of the instance's rewritten copy, or back.
    void UseModelVertices(bool use);

    // Whether some triangle is hit by the ray (origin and direction).
    bool RayHit(const sRay& ray);
    // The nearest hit along the ray, in multiples of its direction (so pass a direction of length 1):
    // false when nothing is hit. The point is also set when the box is hit but no triangle is, 100000 units
    // along the direction; it is left alone when the box is missed.
    bool Pick(const sRay& ray, cVector3d& point);

    cModel* GetModel() const { return m_model; }
    cModelResource* GetModelResource() const { return m_resource.Get(); }
    cShaderResource* GetEffectResource() const { return m_effect.Get(); }
    // The effect to draw with: null without an effect resource and for an effect that failed to load.
    cShaderEffect* GetEffect() const;
    cAnimator* GetAnimator() const { return m_animator.get(); }
    cVertexBuffer* GetOwnVertexBuffer() const { return m_ownVertices.Get(); }
    cVertexBuffer* GetDrawVertexBuffer() const { return m_drawVertices; }
    cIndexBuffer* GetIndexBuffer() const { return m_indices; }
    // The triangles drawn from an index buffer given by SetIndexBuffer (0 with the model's own).
    uint32_t GetOwnTriangleCount() const { return m_ownTriangles; }
    std::vector<cMaterialController>& GetMaterials() { return m_materials; }
    const std::vector<cMaterialController>& GetMaterials() const { return m_materials; }
    // Where a draw reads beyond the instance: the materials (two lines) and the first one's lists.
    void NoteDrawLines(const void* (&lines)[4]) const {
        const char* materials = reinterpret_cast<const char*>(m_materials.data());
        lines[0] = materials;
        lines[1] = materials && m_materials.size() * sizeof(cMaterialController) > 64 ? materials + 64 : nullptr;
        lines[2] = m_materials.empty() ? nullptr : m_materials.front().GetTexturesData();
        lines[3] = m_materials.empty() ? nullptr : m_materials.front().GetStageTexturesData();
    }

protected:
    // Positions (first 12 bytes of each vertex) as drawn: the own vertices when they exist, else the model's.
    const uint8_t* GetPositions(uint32_t& stride, uint32_t& count) const;
    // Releases the own vertices and makes them again when the animator rewrites vertices.
    void RemakeOwnVertices();

    cModel* m_model = nullptr;
    cResourceRef<cModelResource> m_resource;
    cResourceRef<cShaderResource> m_effect;
    cSharedPtr<cVertexBuffer> m_ownVertices;
    cVertexBuffer* m_drawVertices = nullptr;
    cIndexBuffer* m_indices = nullptr;
    std::vector<cMaterialController> m_materials;
    std::unique_ptr<cAnimator> m_animator;
    bool m_useModelVertices = false;
    bool m_ownIndices = false;
    uint32_t m_ownTriangles = 0;
    uint32_t m_batchVertexStep = 0;
};

class cModelInstance : public cDirectXGraphicsObject, public cModelControllerBase {
public:
    cModelInstance() = default;
    cModelInstance(const cModelInstance& other) : cDirectXGraphicsObject(), cModelControllerBase(other) {}
    cModelInstance& operator=(const cModelInstance& other) {
        cModelControllerBase::operator=(other);
        return *this;
    }

    // Draws with the current world matrix (the caller sets it) in the colour: through the effect's passes
    // when there is an effect, else on the fixed-function stages. Counts each subset's triangles and one
    // draw call per subset. Nothing without a model.
    void Render(const sColor& colour);
};
