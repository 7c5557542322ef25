#pragma once
// Resources for the model, material and post-effect tests: textures of one colour, effects from their text
// and models from their description, registered in the resource manager and taken out again when the
// holder goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/directx/texture.h"
#include "source/resource/resource_manager.h"
#include "tests/support/model_writer.h"
#include "tests/support/temp_folder.h"

namespace model_fixtures {

// A texture of one colour whose picture covers part of it (the transform scales coordinates onto the
// picture, as for an image rounded up to powers of two).
class cColourTexture : public cTextureResource {
public:
    cColourTexture(const std::string& name, uint32_t width, uint32_t height, uint32_t argb, uint32_t pictureWidth,
                   uint32_t pictureHeight)
        : cTextureResource(name, cResourceFile()), m_width(width), m_height(height), m_argb(argb),
          m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight) {}

    bool Load() override {
        delete m_texture;
        m_texture = new cTexture(m_width, m_height, PF_A8R8G8B8, platform::eGpuPool::Managed, false);
        if (platform::cGpuTexture* gpu = m_texture->GetGpuTexture()) {
            platform::sLockedRect rect = gpu->Lock();
            for (uint32_t y = 0; rect.bits && y < m_height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch);
                for (uint32_t x = 0; x < m_width; ++x)
                    row[x] = m_argb;
            }
            gpu->Unlock();
        }
        m_texture->GetTransform().m[0][0] = static_cast<float>(m_pictureWidth) / static_cast<float>(m_width);
        m_texture->GetTransform().m[1][1] = static_cast<float>(m_pictureHeight) / static_cast<float>(m_height);
        return true;
    }
    const char* GetTypeName() override { return "texture"; }

private:
    uint32_t m_width, m_height, m_argb, m_pictureWidth, m_pictureHeight;
};

class cTestResources {
public:
    ~cTestResources() { Clear(); }

    // Every resource leaves the registries, whatever references are still held.
    void Clear() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
            cResource* r = *it;
            while (r->GetRefCount() > 0)
                r->Release();
            r->Unregister();
            delete r;
        }
        m_owned.clear();
    }

    cTextureResource* AddTexture(const std::string& name, uint32_t argb = 0xFFFFFFFF, uint32_t width = 4,
                                 uint32_t height = 4) {
        return AddTexture(name, argb, width, height, width, height);
    }
    cTextureResource* AddTexture(const std::string& name, uint32_t argb, uint32_t width, uint32_t height,
                                 uint32_t pictureWidth, uint32_t pictureHeight) {
        auto* texture = new cColourTexture(name, width, height, argb, pictureWidth, pictureHeight);
        texture->Register();
        m_owned.push_back(texture);
        return texture;
    }
    // An "fx" resource: an effect once the graphics offers shaders.
    cResource* AddEffect(const std::string& name, const std::string& text) { return AddFile("fx", name, text); }
    cResource* AddModel(const std::string& name, const sTestModel& model) {
        return AddFile("model", name, WriteTestModel(model));
    }
    cResource* AddFile(const std::string& type, const std::string& name, const std::string& bytes) {
        std::string path = m_folder / (name + "." + type);
        EXPECT_TRUE(cTempFolder::WriteFile(path, bytes));
        cResource* resource = cResourceManager::Instance()->CreateResource(type, name, cResourceFile(path));
        resource->Register();
        m_owned.push_back(resource);
        return resource;
    }

private:
    cTempFolder m_folder;
    std::vector<cResource*> m_owned;
};

// An effect of one technique whose passes draw with the given annotations ("" for none), declaring the
// standard parameters of model drawing.
inline std::string TestEffect(const std::vector<std::string>& passAnnotations, const std::string& extraParameters = "") {
    std::string text = "zt-effect 1\n[parameters]\ng_mWorldViewProj matrix\ng_cColor float4 1 1 1 1\n"
                       "g_Texture0 texture\ng_Texture1 texture\ng_Texture2 texture\ng_Texture3 texture\n" +
                       extraParameters +
                       "[vertex V]\nvoid main() { zt_Output(g_mWorldViewProj * vec4(zt_Position.xyz, 1.0)); }\n"
                       "[fragment F]\nout vec4 color;\nvoid main() { color = g_cColor; }\n[technique T]\n";
    for (size_t p = 0; p < passAnnotations.size(); ++p) {
        text += "pass P" + std::to_string(p) + "\nvertex V\nfragment F\n";
        if (!passAnnotations[p].empty())
            text += passAnnotations[p] + "\n";
    }
    return text;
}

// Vertices of format 0x102 from positions (x, y, z) with texture coordinates 0.
inline std::string PositionVertices(const std::vector<cVector3d>& points) {
    std::vector<std::vector<float>> vertices;
    for (const cVector3d& p : points)
        vertices.push_back({p.x, p.y, p.z, 0.0f, 0.0f});
    return TestVertices(vertices);
}

// A mesh of triangles (three points each), one subset per group of triangle counts.
inline sTestModel TriangleModel(const std::vector<cVector3d>& points, const std::vector<uint32_t>& subsetTriangles,
                                float boxLow = -10.0f, float boxHigh = 10.0f) {
    sTestModel m;
    m.name = "triangles";
    for (int i = 0; i < 3; ++i) {
        m.boxMin[i] = boxLow;
        m.boxMax[i] = boxHigh;
    }
    m.vertices = PositionVertices(points);
    for (size_t i = 0; i < points.size(); ++i)
        m.indices.push_back(static_cast<uint16_t>(i));
    uint32_t start = 0;
    for (uint32_t triangles : subsetTriangles) {
        sTestModel::sSubset subset;
        subset.start = start;
        subset.triangles = triangles;
        m.subsets.push_back(subset);
        start += triangles * 3;
    }
    return m;
}

} // namespace model_fixtures
