#pragma once
// Resources for the model, material and post-effect tests: textures of one colour, effects from their text
// and models from their description, registered in the resource manager and taken out again when the
// holder goes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/directx/texture.h"
#include "source/resource/resource_manager.h"
#include "tests/support/colour_texture.h"
#include "tests/support/model_writer.h"
#include "tests/support/temp_folder.h"

namespace model_fixtures {

// The indexed draws the recording device has recorded since it was last cleared.
inline std::vector<platform::headless::sGpuRecord> IndexedDraws() {
    std::vector<platform::headless::sGpuRecord> draws;
    for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords()) {
        if (record.call == platform::headless::eGpuCall::DrawIndexed)
            draws.push_back(record);
    }
    return draws;
}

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

// The graphics on an OpenGL offscreen device of that size, with shaders and the bundled content's standard
// "pe_default" and "default" effects. Fails the test (fatally) when any of it is missing.
inline void StartOffscreenGraphics(uint32_t width, uint32_t height, cTestResources& resources, cGraphics*& graphics) {
    std::string error;
    platform::cGpuDevice* device = platform::CreateOffscreenGpuDevice(width, height, &error);
    ASSERT_NE(device, nullptr) << error;
    graphics = cGraphics::Create();
    ASSERT_TRUE(graphics->AttachDevice(device));
    graphics->InitShaders(0x200, 0x200);
    ASSERT_TRUE(cGraphics::s_shadersAvailable);
    const char* source = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* name : {"pe_default", "default"})
        resources.AddEffect(name, cTempFolder::ReadFile(std::string(source) + "/content/data/shaders/" + name + ".fx"));
}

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

// A flat quad model spanning the box, as a level's field is: one quad, no textures.
inline sTestModel FieldModel(float halfWidth, float halfHeight) {
    sTestModel m = TestQuadModel();
    m.boxMin[0] = -halfWidth;
    m.boxMin[1] = -halfHeight;
    m.boxMax[0] = halfWidth;
    m.boxMax[1] = halfHeight;
    m.vertices = TestVertices({{-halfWidth, -halfHeight, 0, 0, 1},
                               {-halfWidth, halfHeight, 0, 0, 0},
                               {halfWidth, halfHeight, 0, 1, 0},
                               {halfWidth, -halfHeight, 0, 1, 1}});
    m.subsets[0].textures = {};
    return m;
}

// The unit quad whose morph animation "grow" doubles it over one second (looped) and "shrink" halves it
// (once), moving the texture coordinates along; a colour track and a track for a texture set the vertices
// lack are in it too. Vertices: position, colour 0xFF336699, texture pair (24 bytes).
inline sTestModel MorphQuad() {
    sTestModel m = TestQuadModel();
    // The box holds every pose.
    for (int i = 0; i < 3; ++i) {
        m.boxMin[i] = -3;
        m.boxMax[i] = 3;
    }
    m.fvf = 0x142; // position, colour, one texture pair
    cByteBuilder b;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
        b.F32(c[0]).F32(c[1]).F32(0).U32(0xFF336699).F32(0).F32(0);
    m.vertices = b.Bytes();
    auto scaled = [&](float s) {
        std::vector<float> key;
        for (const auto& c : corners)
            key.insert(key.end(), {c[0] * s, c[1] * s, 0.0f});
        return key;
    };
    m.morphs.push_back({0, {scaled(1), scaled(2), scaled(0.5f)}});
    m.morphs.push_back({2, {scaled(9), scaled(9), scaled(9)}});
    m.morphs.push_back({4, {scaled(7), scaled(7), scaled(7)}}); // texture set 1: absent
    // Texture set 0: (k, 2k) on every vertex; the third value is never written.
    auto uv = [](float k) {
        std::vector<float> key;
        for (int v = 0; v < 4; ++v)
            key.insert(key.end(), {k, 2 * k, 99.0f});
        return key;
    };
    m.morphs.push_back({3, {uv(0), uv(1), uv(0.5f)}});
    m.morphTimes = {0, 1, 2};
    m.morphAnimations = {{"grow", 0, 1, 1, 1}, {"shrink", 1, 2, 1, 0}};
    return m;
}

// A rotation of angle radians about z as the file stores it (x, y, z, w).
inline std::vector<float> RotationZ(float angle) {
    return {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)};
}

// Two bones: "hip" at the origin and its child "arm" two units along x (its offset matrix undoes that), and a
// node "tail" that moves no vertex. Vertices 0 and 1 follow the hip, 2 the arm, 3 half of each (in four
// influences), 4 none.
// Key times 0, 1, 2: the arm turns 0, 90 and 180 degrees about z; the hip stays at the origin, then rises to
// y 4. "wave" runs keys 0..1 (its duration set under "wave_speed"), "lift" keys 1..2.
inline sTestModel TwoBoneModel() {
    sTestModel m;
    m.name = "two_bones";
    for (int i = 0; i < 3; ++i) {
        m.boxMin[i] = -10;
        m.boxMax[i] = 10;
    }
    m.vertices = PositionVertices({cVector3d(0, 0, 0), cVector3d(0, 1, 0), cVector3d(3, 0, 0), cVector3d(2, 1, 0),
                                   cVector3d(9, 9, 9)});
    m.indices = {0, 1, 2, 2, 3, 4};
    sTestModel::sSubset subset;
    subset.triangles = 2;
    m.subsets.push_back(subset);
    m.boneNames = {"hip", "arm"};
    sTestModel::sBone hip, arm;
    hip.name = "hip";
    // Vertex 3 is listed twice by each bone: four influences of a quarter.
    hip.weights = {{0, 1.0f}, {1, 1.0f}, {3, 0.25f}, {3, 0.25f}};
    arm.name = "arm";
    arm.weights = {{2, 1.0f}, {3, 0.25f}, {3, 0.25f}};
    arm.offset = {1, 0, 0, 0, 1, 0, 0, 0, 1, -2, 0, 0};
    m.bones = {hip, arm};
    sTestModelNode hipNode, armNode, tailNode;
    hipNode.name = "hip";
    hipNode.bone = 0;
    armNode.name = "arm";
    armNode.bone = 1;
    armNode.position[0] = 2;
    tailNode.name = "tail";
    tailNode.bone = 99;
    tailNode.position[1] = -1;
    hipNode.children = {armNode, tailNode};
    m.nodes = {hipNode};
    m.skeletal = {{"wave", "wave_speed", 0, 1}, {"lift", "lift", 1, 2}};
    m.skeletalTimes = {0, 1, 2};
    const float pi = 3.14159265358979f;
    sTestModel::sChannel armChannel, hipChannel;
    armChannel.node = "arm";
    armChannel.rotation = {RotationZ(0), RotationZ(pi / 2), RotationZ(pi)};
    hipChannel.node = "hip";
    hipChannel.position = {{0, 0, 0}, {0, 0, 0}, {0, 4, 0}};
    m.channels = {armChannel, hipChannel, {"nobody", {}, {RotationZ(1), RotationZ(1), RotationZ(1)}, {}}};
    return m;
}

} // namespace model_fixtures
