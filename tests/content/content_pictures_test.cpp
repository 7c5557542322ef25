// Real pixels of every screen of the bundled content, on the OpenGL device's offscreen context: each scene
// description as the engine reads it (objects, matrices, colours, the models and motions it names, the
// pictures those models name) is laid out on the 1024 x 768 screen and its models drawn as the screen
// camera shows them, in the look a window has once it has appeared. The pictures are left in the test
// output folder; each must show more than a few colours and no pure magenta (the colour of a missing
// texture). Text objects with a text key show that text in their font, laid out by the engine's text layout
// inside the area of their model and placed by their alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gpu.h"
#include "platform/image.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/directx/text_layout.h"
#include "source/resource/resource_group.h"
#include "source/scene/motion_resource.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "tests/content/content_fixture.h"
#include "tests/support/test_pictures.h"

using namespace platform;

namespace {

using content_test::kHeight;
using content_test::kWidth;

const char* const kPictureScreens[] = {"kestrow_logo",     "miravel_logo",  "miravel_logo_splash", "portal_logo",
                                "game_loading",     "mainmenu",      "mb_ok",               "mb_yn",
                                "edit_box",         "options",       "in_game_options",     "profile_menu",
                                "credits",          "dialog_welcome", "document_welcome",   "bubble_question",
                                "global_panel",     "map",           "research_lab",        "level_done",
                                "interface",        "location1",     "location2",           "location3",
                                "window_goals"};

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
        std::map<std::string, std::string> cursors;
        config = LoadGameConfig(fonts, cursors);
        ASSERT_NE(config, nullptr);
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
        ReleaseResource(config);
        cContentTest::TearDown();
    }

    // The colour an object shows once its window has appeared: a motion's colour at the end of the clip
    // that brings it in ("appear", "show", the results' whole reveal "show_all", or "start"), else its own.
    sColor ShownColour(const sObjectDesc& desc) {
        if (desc.motion.empty())
            return desc.colour;
        static const char* const kEntrances[] = {"appear", "show", "show_all", "start"};
        const sMotionClip* entrance = nullptr;
        for (const char* name : kEntrances)
            for (const sMotionClip& clip : desc.clips)
                if (!entrance && clip.name == name)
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
        CollectText(desc, world, colour, items);
        if (!desc.visible)
            return;
        for (const sObjectDesc& child : desc.children)
            if (child.visible)
                Collect(child, world, colour, items);
    }

    // A text object's text ("text_id" looked up, else its own "text") in its font ("font_id"), laid out
    // in the area of its model as the text visual lays it out, placed in that area by its alignment.
    void CollectText(const sObjectDesc& desc, const cMatrix& world, const sColor& colour,
                     std::vector<sDrawItem>& items) {
        const std::string key = Property(desc, "text_id");
        const std::string own = Property(desc, "text");
        const std::string fontId = Property(desc, "font_id");
        if ((key.empty() && own.empty()) || fontId.empty() || desc.model.empty())
            return;
        const std::u16string text = key.empty() ? Utf8ToWide(own) : cTextManager::Instance()->GetText(key);
        cModelResource* model = FindResource<cModelResource>(desc.model);
        cFontResource* font = FindResource<cFontResource>(fonts[std::atoi(fontId.c_str())]);
        // The text visual takes its area from the model's bounding box; a box model has no geometry.
        cBoundingBox area;
        if (model && model->GetModel())
            area = model->GetModel()->box;
        const bool measured = area.max.x > area.min.x && area.max.y > area.min.y;
        EXPECT_TRUE(measured && font && !text.empty()) << desc.name << ": text " << key << ", font " << fontId;
        if (measured && font && !text.empty()) {
            const std::string pictureName = font->GetTextureName().substr(0, font->GetTextureName().rfind('.'));
            sPicture& picture = Picture(ToLower(pictureName));
            const int32_t box[4] = {0, 0, int32_t(area.max.x - area.min.x), int32_t(area.max.y - area.min.y)};
            std::vector<sTextVertex> glyphs(GetTextVertexCapacity(text.size()));
            sTextLayout layout;
            layout.vertices = glyphs.data();
            layout.capacity = uint32_t(glyphs.size());
            layout.alignment = AlignmentFlags(Property(desc, "alignment"));
            cTextLayouter layouter;
            EXPECT_EQ(layouter.LayOut(font->GetData(), picture.width, picture.height, box, layout, text, 0),
                      uint32_t(kTextIssueNone))
                << desc.name;
            // The block's place in the area, then the area's corner in the object.
            float x = 0, y = 0;
            if (layout.alignment & kTextAlignRight)
                x = float(box[2]) - layout.bounds.max.x;
            else if (layout.alignment & kTextAlignCenter)
                x = (float(box[2]) - (layout.bounds.max.x - layout.bounds.min.x)) * 0.5f - layout.bounds.min.x;
            if ((layout.alignment & kTextAlignVerticalMask) == kTextAlignBottom)
                y = float(box[3]) - (layout.bounds.max.y - layout.bounds.min.y);
            else if ((layout.alignment & kTextAlignVerticalMask) == kTextAlignMiddle)
                y = float(box[3] / 2) - 0.5f * layout.bounds.max.y;
            sDrawItem item;
            item.order = items.size();
            item.depth = world.GetTranslation().z - 0.001f;
            item.colour = ToArgb(colour);
            item.picture = ToLower(pictureName);
            static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
            for (uint32_t quad = 0; quad + 4 <= layout.vertexCount; quad += 4)
                for (int corner : kQuad) {
                    const sTextVertex& g = glyphs[quad + corner];
                    cVector3d point;
                    cVector3d::TransformCoord(point, cVector3d(g.x + x + area.min.x, g.y + y + area.min.y, 0), world);
                    item.vertices.push_back(sVertex{point.x, point.y, 0.5f, g.u, g.v});
                }
            items.push_back(std::move(item));
        }
        ReleaseResource(font);
        ReleaseResource(model);
    }

    // An "alignment" text as the text visual reads it: "c" or "r" first, then "c" or "t".
    static uint32_t AlignmentFlags(const std::string& text) {
        uint32_t flags = 0;
        if (!text.empty())
            flags = text[0] == 'c' ? uint32_t(kTextAlignCenter) : text[0] == 'r' ? uint32_t(kTextAlignRight) : 0u;
        if (text.size() > 1)
            flags |= text[1] == 'c' ? uint32_t(kTextAlignMiddle) : text[1] == 't' ? uint32_t(kTextAlignBottom) : 0u;
        return flags;
    }

    // The picture as a device texture with the share of it that the picture fills, and its size.
    struct sPicture {
        cGpuTexture* texture = nullptr;
        float uScale = 1, vScale = 1;
        uint32_t width = 1, height = 1;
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
        picture.width = image.width;
        picture.height = image.height;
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
    cXmlResource* config = nullptr;
    std::map<int, std::string> fonts;
};

TEST_F(ScreenPictures, EveryScreenDrawsWithItsPictures) {
    for (const char* screen : kPictureScreens) {
        SCOPED_TRACE(screen);
        std::vector<uint32_t> pixels = Draw(screen);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_FALSE(SaveTestPicture(std::string("screen_") + screen, kWidth, kHeight, pixels).empty());
        content_test::ExpectAScreen(pixels);
    }
    for (const auto& picture : textures)
        EXPECT_TRUE(picture.first.empty() || picture.second.texture) << "picture " << picture.first << " not drawn";
}

} // namespace
