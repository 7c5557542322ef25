#pragma once
// The material of one subset of a drawn model: its index range, its textures (resolved by name once),
// single stages replaced by other textures (a render target shown on a model), and a scroll offset for
// the texture coordinates. It binds its textures to the fixed-function stages or to an effect's texture
// parameters.

#include <cstdint>
#include <string>
#include <vector>

#include "source/directx/graphics_resources.h"
#include "source/matrix.h"

class cShaderEffect;
class cTexture;
struct sModelSubset;

class cMaterialController {
public:
    // Texture stages of the fixed-function pipeline; names beyond them are not bound.
    static constexpr uint32_t kMaxStages = 8;

    explicit cMaterialController(const sModelSubset& subset);
    // The texture resource a subset's texture file names: its lower-cased base name.
    static std::string TextureName(const std::string& file);
    // Copies share the texture resources (one more reference each).
    cMaterialController(const cMaterialController&) = default;
    cMaterialController& operator=(const cMaterialController&) = default;
    virtual ~cMaterialController();

    // Offset 0, the subset's range and matrices, and one texture resource per texture name: the
    // lower-cased base name of the file (folder and extension removed). An empty name, or one that names
    // no texture, leaves its stage without a resource.
    void Init(const sModelSubset& subset);

    void SetTextureOffset(float u, float v) {
        m_offsetU = u;
        m_offsetV = v;
    }
    // Stage texture: drawn in place of the stage's resource; null gives the resource back. Stages past
    // the subset's names are ignored.
    void SetStageTexture(uint32_t stage, cTexture* texture);

    // Fixed function: each stage binds its texture (override, then resource) with the offset applied to
    // its transform, or is reset without one; the stages past the subset's names are reset.
    void Apply();
    // Effect: stages 0..3 with a texture become the effect's texture parameters; stages without a texture
    // keep what the effect had. A null effect means Apply().
    void ApplyToEffect(cShaderEffect* effect);

    // The texture a stage draws with: the override, else the resource's; for a stage whose name gives no
    // picture (missing, or unreadable) the graphics' missing picture; else null.
    cTexture* GetStageTexture(uint32_t stage) const;

    uint32_t GetStartIndex() const { return m_startIndex; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    float GetOffsetU() const { return m_offsetU; }
    float GetOffsetV() const { return m_offsetV; }
    const std::vector<cMatrix>& GetMatrices() const { return m_matrices; }
    uint32_t GetStageCount() const { return static_cast<uint32_t>(m_stageTextures.size()); }
    cTextureResource* GetTextureResource(uint32_t stage) const {
        return stage < m_textures.size() ? m_textures[stage].Get() : nullptr;
    }

    // The storage of its lists that a draw reads, for a note of where to prefetch.
    const void* GetTexturesData() const { return m_textures.data(); }
    const void* GetStageTexturesData() const { return m_stageTextures.data(); }

private:
    // The offset in picture units, on the texture's own transform just before it is bound, so two
    // controllers sharing a texture each bind it with their own offset.
    void ApplyOffset(cTexture* texture) const;

    uint32_t m_startIndex = 0;
    uint32_t m_triangleCount = 0;
    float m_offsetU = 0.0f;
    float m_offsetV = 0.0f;
    std::vector<cMatrix> m_matrices;
    // One entry per stage (null where the name is empty or names no texture): each texture keeps its own
    // stage even when an earlier name is empty.
    std::vector<cResourceRef<cTextureResource>> m_textures;
    std::vector<cTexture*> m_stageTextures; // not owned
    // Per stage: the subset names a picture there (an empty name draws without one).
    std::vector<bool> m_named;
};
