// One frame of the scene with N model objects (1000, 10000) on the offscreen context: the scene's update pass
// (one group of objects moved every frame, so its subtree's transforms are computed again), the draw list
// collected, sorted and drawn through each object's model visual; against a plain loop over arrays that
// computes the moved group's worlds the same way and issues the same draws straight to the device (world,
// texture, colour factor, indexed draw) in the same order. Before timing, the objects' worlds and colours
// and the draw order are compared with the plain arrays. Each object is a one-pixel quad: the frame time is
// the processor's (the ratio of the main thread's processor time follows in brackets).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/offscreen_bench.h"
#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/index_buffer.h"
#include "source/directx/model.h"
#include "source/directx/texture.h"
#include "source/directx/vertex_buffer.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/model_visual.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/colour_texture.h"
#include "tests/support/model_writer.h"

namespace {

using namespace platform;

constexpr uint32_t kSize = 256, kGroupSize = 100;
const int kCounts[] = {1000, 10000};

// A unit quad, textured across.
sTestModel Quad() {
    sTestModel m;
    m.name = "quad";
    m.vertices = TestVertices({{0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}, {1, 1, 0.5f, 1, 1}, {0, 1, 0.5f, 0, 1}});
    m.indices = {0, 1, 2, 2, 3, 0};
    sTestModel::sSubset subset;
    subset.triangles = 2;
    subset.textures = {"textures\\tile.png"};
    m.subsets.push_back(subset);
    return m;
}

struct sDevice {
    cGpuDevice* device = nullptr;
    cResourceRef<cTextureResource> tile;
    cModel* model = nullptr;

    sDevice() {
        device = OpenPixelDevice(kSize);
        if (!device)
            return;
        cGameObjectManager::Create();
        cGraphics::Instance()->SetLighting(false);
        auto* texture = new cColourTexture("tile", 16, 16, 0xFFC08040, 16, 16);
        texture->Register();
        tile.SetByName("tile");
        RegisterMemoryModel("quad", WriteTestModel(Quad()));
    }
};

sDevice& Device() {
    static sDevice device;
    return device;
}

// N objects in groups of 100 (a group object and 99 quads) under one holder below the root; each quad in its
// own place and colour, the groups faded a little. The same objects as plain arrays in tree order.
struct sScene {
    cGameObject* holder = nullptr;
    std::vector<cGameObject*> groups;
    std::vector<cGameObject*> drawn; // tree order
    // The plain side.
    std::vector<cMatrix> locals, worlds, groupWorlds;
    std::vector<sColor> colours;
    std::vector<uint32_t> groupOf;

    explicit sScene(int n) {
        cGameObjectManager* manager = cGameObjectManager::Instance();
        holder = new cGameObject("holder", manager->GetRoot());
        int made = 0;
        for (int g = 0; made < n; ++g) {
            auto* group = new cGameObject("group" + std::to_string(g), holder);
            cMatrix place;
            place.Translation(cVector3d(float(g % 16) * 16.0f, float(g / 16 % 16) * 16.0f, 0.0f));
            group->transform.SetLocal(place);
            group->transform.SetColour(sColor(1, 1, 1, 0.9f));
            groups.push_back(group);
            groupWorlds.push_back(place);
            ++made;
            for (uint32_t i = 0; i + 1 < kGroupSize && made < n; ++i, ++made) {
                auto* item = new cGameObject("item", group);
                auto* visual = new cModelVisual(item);
                item->SetVisual(visual);
                visual->SetModel("quad");
                cMatrix local;
                local.Translation(cVector3d(float(i % 10), float(i / 10), 0.0f));
                item->transform.SetLocal(local);
                const sColor colour(1.0f, float(i % 7) / 7.0f, 0.5f, 1.0f);
                item->transform.SetColour(colour);
                drawn.push_back(item);
                locals.push_back(local);
                worlds.push_back(local * place);
                colours.push_back(cTransform::ColorMin(sColor(1, 1, 1, 0.9f), colour));
                groupOf.push_back(static_cast<uint32_t>(groups.size() - 1));
            }
        }
        manager->Update(0.0f);
    }
    ~sScene() { delete holder; }

    // The group moved in frame f and its new place.
    uint32_t MovedGroup(uint64_t f) const { return static_cast<uint32_t>(f % groups.size()); }
    static cMatrix MovedPlace(const cMatrix& place, uint64_t f) {
        cMatrix moved = place;
        moved.m[3][0] = place.m[3][0] + float(f % 3) - 1.0f;
        return moved;
    }
};

void SceneFrame(sScene& s, uint64_t f) {
    const uint32_t g = s.MovedGroup(f);
    s.groups[g]->transform.SetLocal(sScene::MovedPlace(s.groupWorlds[g], f));
    cGameObjectManager* manager = cGameObjectManager::Instance();
    manager->Update(0.016f);
    Device().device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    manager->Render();
    glFinish();
}

void PlainFrame(sScene& s, uint64_t f) {
    sDevice& dev = Device();
    cGpuDevice& d = *dev.device;
    // The moved group's quads get their worlds again, as the scene's update does for a dirty subtree.
    const uint32_t g = s.MovedGroup(f);
    const cMatrix place = sScene::MovedPlace(s.groupWorlds[g], f);
    for (size_t i = 0; i < s.drawn.size(); ++i)
        if (s.groupOf[i] == g)
            s.worlds[i] = s.locals[i] * place;
    cVertexBuffer& vertices = *dev.model->vertexBuffer;
    cIndexBuffer& indices = *dev.model->indexBuffer;
    cGpuTexture* texture = dev.tile->GetTexture()->GetGpuTexture();
    const uint32_t vertexCount = vertices.GetCount();
    d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    d.SetStreamSource(vertices.GetBuffer(), vertices.GetStride());
    d.SetLayout(vertices.GetLayout());
    d.SetIndices(indices.GetBuffer());
    d.SetStageState(0, kTsColorArg2, kArgFactor);
    d.SetStageState(0, kTsAlphaArg2, kArgFactor);
    for (size_t i = 0; i < s.worlds.size(); ++i) {
        d.SetTransform(kTransformWorld, ToGpuMatrix(s.worlds[i]));
        d.SetTexture(0, texture);
        const sColor& c = s.colours[i];
        d.SetRenderState(kRsTextureFactor, cGraphics::MakeARGB(c.a, c.r, c.g, c.b));
        d.DrawIndexedTriangles(0, 0, vertexCount, 0, 2);
    }
    glFinish();
    // The engine's buffers are bound afresh by its next draw.
    cGraphics::s_currentVertexBuffer = nullptr;
    cGraphics::s_currentIndexBuffer = nullptr;
}

// The scene's worlds, colours and draw order against the plain arrays after a few frames of each.
bool SameFrames(int n) {
    sScene s(n);
    for (uint64_t f = 0; f < 3; ++f) {
        SceneFrame(s, f);
        PlainFrame(s, f);
    }
    const tDrawList& list = cGameObjectManager::Instance()->drawList;
    if (list.size() != s.drawn.size()) {
        std::fprintf(stderr, "scene, %d: %zu draws for %zu objects\n", n, list.size(), s.drawn.size());
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const cTransform& t = list[i].object->transform;
        if (list[i].object != s.drawn[i] || std::memcmp(&t.world, &s.worlds[i], sizeof(cMatrix)) != 0 ||
            std::memcmp(&t.worldColour, &s.colours[i], sizeof(sColor)) != 0) {
            std::fprintf(stderr, "scene, %d: draw %zu differs from the plain arrays\n", n, i);
            return false;
        }
    }
    return true;
}

void BM_Scene(benchmark::State& state, int n) {
    sScene s(n);
    uint64_t f = 0;
    SceneFrame(s, f++);
    for (auto _ : state)
        SceneFrame(s, f++);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_Plain(benchmark::State& state, int n) {
    sScene s(n);
    uint64_t f = 0;
    PlainFrame(s, f++);
    for (auto _ : state)
        PlainFrame(s, f++);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

int main(int argc, char** argv) {
    sDevice& device = Device();
    if (!device.device)
        return 1;
    cResourceRef<cModelResource> quad("quad");
    device.model = quad ? quad->GetModel() : nullptr;
    if (!device.model || !device.tile || !device.tile->GetTexture()) {
        std::fprintf(stderr, "the quad or its texture did not load\n");
        return 1;
    }
    for (int n : kCounts)
        if (!SameFrames(n))
            return 1;
    const int result = RunSizedPairs(argc, argv, {kCounts[0], kCounts[1]}, {"BM_Scene", BM_Scene}, {"BM_Plain", BM_Plain},
                                     7, "scene update and draw of %d objects / plain loop, same draws");
    quad.Reset();
    device.tile.Reset();
    SingletoneBase::DestroyAll();
    return result;
}
