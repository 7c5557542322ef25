// Real pixels of every screen of the bundled content, on the OpenGL device's offscreen context: each scene
// description as the engine reads it (objects, matrices, colours, the models and motions it names, the
// pictures those models name) is laid out on the 1024 x 768 screen and its models drawn as the screen
// camera shows them, in the look a window has once it has appeared. The pictures are left in the test
// output folder; each must show more than a few colours and no pure magenta (the colour of a missing
// texture). Text objects are not drawn here: their glyph layout belongs to the text visual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/gpu.h"
#include "platform/image.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/resource/resource_group.h"
#include "source/scene/motion_resource.h"
#include "source/scene/scene_resource.h"
#include "tests/content/content_fixture.h"
#include "tests/support/test_pictures.h"

using namespace platform;

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

const char* const kScreens[] = {"kestrow_logo",     "miravel_logo",  "miravel_logo_splash", "portal_logo",
                                "game_loading",     "mainmenu",      "mb_ok",               "mb_yn",
                                "edit_box",         "options",       "in_game_options",     "profile_menu",
                                "credits",          "dialog_welcome", "document_welcome",   "bubble_question"};

struct sVertex {
    float x, y, z, u, v;
};

// One drawn quad list with its picture, in screen units.
struct sDrawItem {
    float depth;
    size_t order;
    std::string picture;
    uint32_t colour;
    std::vector<sVertex> vertices;
};

uint32_t ToArgb(const sColor& c) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

sColor Min(const sColor& a, const sColor& b) {
    return sColor(std::min(a.r, b.r), std::min(a.g, b.g), std::min(a.b, b.b), std::min(a.a, b.a));
}

class ScreenPictures : public cContentTest {
protected:
    void SetUp() override {
        cContentTest::SetUp();
        if (HasFatalFailure())
            return;
        Mount(ContentFolder());
        std::string error;
        device.reset(CreateOffscreenGpuDevice(kWidth, kHeight, &error));
        ASSERT_TRUE(device) << error;
    }
    void TearDown() override {
        for (auto& texture : textures)
            if (texture.second.texture)
                texture.second.texture->Release();
        textures.clear();
        device.reset();
        cContentTest::TearDown();
    }

    // The colour an object shows once its window has appeared: a motion's colour at the end of the clip
    // that brings it in ("appear", "show" or "start"), else its own.
    sColor ShownColour(const sObjectDesc& desc) {
        if (desc.motion.empty())
            return desc.colour;
        const sMotionClip* entrance = nullptr;
        for (const sMotionClip& clip : desc.clips)
            if (!entrance && (clip.name == "appear" || clip.name == "show" || clip.name == "start"))
                entrance = &clip;
        cMotionResource* motion = FindResource<cMotionResource>(desc.motion);
        sColor colour = desc.colour;
        if (motion && entrance && motion->GetData()) {
            const sMotionData& data = *motion->GetData();
            for (size_t k = 0; k < data.times.size() && k < data.colours.size(); ++k)
                if (data.times[k] == entrance->last)
                    colour = sColor(data.colours[k].x, data.colours[k].y, data.colours[k].z, data.colours[k].w);
        }
        ReleaseResource(motion);
        return colour;
    }

    void Collect(const sObjectDesc& desc, const cMatrix& parentWorld, const sColor& parentColour,
                 std::vector<sDrawItem>& items) {
        cMatrix world = desc.local * parentWorld;
        sColor colour = Min(parentColour, ShownColour(desc));
        if (!desc.model.empty()) {
            cModelResource* resource = FindResource<cModelResource>(desc.model);
            const cModel* model = resource ? resource->GetModel() : nullptr;
            if (model && model->GetStride() == sizeof(sVertex)) {
                for (const sModelSubset& subset : model->subsets) {
                    sDrawItem item;
                    item.order = items.size();
                    item.depth = world.GetTranslation().z;
                    item.colour = ToArgb(colour);
                    if (!subset.textures.empty())
                        item.picture = ToLower(subset.textures[0].substr(0, subset.textures[0].rfind('.')));
                    for (uint32_t i = 0; i < subset.triangleCount * 3; ++i) {
                        sVertex v;
                        std::memcpy(&v, &model->vertices[model->indices[subset.startIndex + i] * sizeof(sVertex)],
                                    sizeof v);
                        cVector3d point;
                        cVector3d::TransformCoord(point, cVector3d(v.x, v.y, v.z), world);
                        v.x = point.x, v.y = point.y, v.z = 0.5f;
                        item.vertices.push_back(v);
                    }
                    items.push_back(std::move(item));
                }
            }
            ReleaseResource(resource);
        }
        if (!desc.visible)
            return;
        for (const sObjectDesc& child : desc.children)
            if (child.visible)
                Collect(child, world, colour, items);
    }

    // The picture as a device texture with the share of it that the picture fills.
    struct sPicture {
        cGpuTexture* texture = nullptr;
        float uScale = 1, vScale = 1;
    };
    sPicture& Picture(const std::string& name) {
        auto found = textures.find(name);
        if (found != textures.end())
            return found->second;
        sPicture& picture = textures[name];
        auto& all = cResourceManager::GetAllResources();
        auto resource = all.find(name);
        if (resource == all.end())
            return picture;
        std::string bytes = ResourceBytes(resource->second);
        sImage image, padded;
        if (!DecodeImage(bytes.data(), bytes.size(), image) || !PadToPowerOfTwo(image, padded))
            return picture;
        picture.texture = device->CreateTexture(padded.width, padded.height, eGpuFormat::A8R8G8B8, eGpuPool::Managed,
                                                false);
        if (!picture.texture)
            return picture;
        sLockedRect rect = picture.texture->Lock();
        for (uint32_t row = 0; rect.bits && row < padded.height; ++row)
            std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(row) * rect.pitch,
                        padded.pixels.data() + size_t(row) * padded.GetPitch(), padded.GetPitch());
        picture.texture->Unlock();
        picture.uScale = float(image.width) / float(padded.width);
        picture.vScale = float(image.height) / float(padded.height);
        return picture;
    }

    // Draws the scene's models back to front and returns the picture, rows top first.
    std::vector<uint32_t> Draw(const std::string& scene) {
        std::vector<sDrawItem> items;
        cSceneResource* resource = FindResource<cSceneResource>(scene);
        if (resource && resource->GetRoot())
            Collect(*resource->GetRoot(), cMatrix::Identity(), sColor(), items);
        ReleaseResource(resource);
        std::stable_sort(items.begin(), items.end(),
                         [](const sDrawItem& a, const sDrawItem& b) { return a.depth > b.depth; });

        // Screen units to clip space, y up as the screen camera shows them.
        sGpuMatrix projection;
        const float values[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        std::memcpy(projection.m, values, sizeof values);
        device->SetTransform(kTransformProjection, projection);
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsDepthEnable, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 1);
        device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        device->SetStageState(0, kTsColorOp, kStageModulate);
        device->SetStageState(0, kTsColorArg1, kArgTexture);
        device->SetStageState(0, kTsColorArg2, kArgFactor);
        device->SetStageState(0, kTsAlphaOp, kStageModulate);
        device->SetStageState(0, kTsAlphaArg1, kArgTexture);
        device->SetStageState(0, kTsAlphaArg2, kArgFactor);
        device->SetSamplerState(0, kSsMinFilter, kFilterLinear);
        device->SetSamplerState(0, kSsMagFilter, kFilterLinear);
        cGpuLayout* layout = device->CreateLayout(0x102);
        device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        std::vector<cGpuBuffer*> buffers;
        for (const sDrawItem& item : items) {
            sPicture& picture = Picture(item.picture);
            std::vector<sVertex> vertices = item.vertices;
            for (sVertex& v : vertices)
                v.u *= picture.uScale, v.v *= picture.vScale;
            uint32_t bytes = uint32_t(vertices.size() * sizeof(sVertex));
            cGpuBuffer* buffer = device->CreateVertexBuffer(bytes, false);
            void* bits = buffer ? buffer->Lock(0, bytes) : nullptr;
            if (!bits)
                continue;
            std::memcpy(bits, vertices.data(), bytes);
            buffer->Unlock();
            buffers.push_back(buffer);
            device->SetTexture(0, picture.texture);
            device->SetRenderState(kRsTextureFactor, item.colour);
            device->SetLayout(layout);
            device->SetStreamSource(buffer, sizeof(sVertex));
            device->DrawTriangles(0, uint32_t(vertices.size() / 3));
        }
        device->EndScene();
        std::vector<uint32_t> pixels;
        device->ReadPixels(device->GetBackBuffer(), pixels);
        device->SetTexture(0, nullptr);
        for (cGpuBuffer* buffer : buffers)
            buffer->Release();
        if (layout)
            layout->Release();
        return pixels;
    }

    std::unique_ptr<cGpuDevice> device;
    std::map<std::string, sPicture> textures;
};

TEST_F(ScreenPictures, EveryScreenDrawsWithItsPictures) {
    for (const char* screen : kScreens) {
        SCOPED_TRACE(screen);
        std::vector<uint32_t> pixels = Draw(screen);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_FALSE(SaveTestPicture(std::string("screen_") + screen, kWidth, kHeight, pixels).empty());
        std::set<uint32_t> colours;
        size_t magenta = 0;
        for (uint32_t pixel : pixels) {
            if (colours.size() < 64)
                colours.insert(pixel & 0xFFFFFF);
            if ((pixel & 0xFFFFFF) == 0xFF00FF)
                ++magenta;
        }
        EXPECT_GE(colours.size(), 16u) << "the picture is (nearly) blank";
        EXPECT_EQ(magenta, 0u) << "pure magenta: a picture is missing";
    }
    for (const auto& picture : textures)
        EXPECT_TRUE(picture.first.empty() || picture.second.texture) << "picture " << picture.first << " not drawn";
}

} // namespace
