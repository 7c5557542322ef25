// The pictures a player tells the building types and the deeds apart by, drawn by the engine on the offscreen
// OpenGL context as the game draws them: the panel's build pages and its building action page brought in
// by their own scene, and every building type's model standing on its own. No two build buttons, no two
// buttons of different deeds and no two building models look alike: each pair differs over a good share of
// its pixels, and the models also by their outline. The pictures are left in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "source/bounding_box.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_text.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_factory.h"
#include "source/scene/scene_resource.h"
#include "source/singleton.h"
#include "source/windows/game_window.h"
#include "tests/content/content_fixture.h"
#include "tests/content/content_screen_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;

using content_test::kHeight;
using content_test::kWidth;
using content_test::kFrame;

// A part of a drawn screen, cut out around a point.
struct sCut {
    std::string name;
    int size = 0;
    std::vector<uint32_t> pixels;
};

sCut CutAround(const std::vector<uint32_t>& screen, const std::string& name, float x, float y, int size) {
    sCut cut{name, size, {}};
    const int left = int(std::lround(x)) - size / 2, top = int(std::lround(float(kHeight) - y)) - size / 2;
    for (int row = top; row < top + size; ++row)
        for (int column = left; column < left + size; ++column)
            cut.pixels.push_back(row >= 0 && column >= 0 && row < int(kHeight) && column < int(kWidth)
                                     ? screen[size_t(row) * kWidth + size_t(column)] & 0xFFFFFF
                                     : 0);
    return cut;
}

// Whether two pixels are told apart at a glance: a channel differs by more than a sixth of its range.
bool Apart(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 42)
            return true;
    return false;
}

// The share of the two cuts' pixels that are apart.
float PixelsApart(const sCut& a, const sCut& b) {
    size_t apart = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        apart += Apart(a.pixels[i], b.pixels[i]);
    return a.pixels.empty() ? 0.0f : float(apart) / float(a.pixels.size());
}

// Of the pixels either of two models covers (what differs from the empty background), the share that only
// one of them covers (their outlines apart) and the share that are apart at all (outline or colour).
struct sModelsApart {
    float outline = 0.0f, pixels = 0.0f;
};

sModelsApart ModelsApart(const sCut& a, const sCut& b, uint32_t background) {
    size_t either = 0, one = 0, apart = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        const bool inA = Apart(a.pixels[i], background), inB = Apart(b.pixels[i], background);
        if (!inA && !inB)
            continue;
        ++either;
        one += inA != inB;
        apart += Apart(a.pixels[i], b.pixels[i]);
    }
    return either ? sModelsApart{float(one) / float(either), float(apart) / float(either)} : sModelsApart{};
}

// Every pair of cuts differs in at least `least` of its pixels; the closest pair is reported.
void ExpectAllApart(const std::vector<sCut>& cuts, float least, const char* what) {
    float closest = 1.0f;
    std::string pair;
    for (size_t i = 0; i < cuts.size(); ++i)
        for (size_t j = i + 1; j < cuts.size(); ++j) {
            const float apart = PixelsApart(cuts[i], cuts[j]);
            EXPECT_GE(apart, least) << what << ": " << cuts[i].name << " and " << cuts[j].name << " look alike";
            if (apart < closest) {
                closest = apart;
                pair = cuts[i].name + " and " + cuts[j].name;
            }
        }
    std::printf("%s: the closest pair, %s, differs in %.0f%% of its pixels\n", what, pair.c_str(), closest * 100);
}

class ContentBuildingPictures : public content_test::cScreenPixelsTest {
protected:
    // A window of the description, shown and run until its clips have brought it in.
    cGameWindow* BringIn(const std::string& name, const sObjectDesc* root) {
        cGameWindow* window = new cGameWindow(name, nullptr, true);
        window->CreateChildren(root);
        window->Show();
        for (int frame = 0; frame < 300 && window->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking) << name << " never came in";
        return window;
    }

    std::vector<uint32_t> Frame(const std::string& name) {
        for (int frame = 0; frame < 3; ++frame)
            manager->Update(kFrame);
        graphics->BeginFrame();
        manager->Render();
        std::vector<uint32_t> pixels;
        cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        graphics->EndFrame();
        EXPECT_FALSE(SaveTestPicture("buildings_" + name, kWidth, kHeight, pixels).empty());
        return pixels;
    }

    // The cut of a button of the interface: its middle, where its icon lies.
    sCut ButtonCut(const std::vector<uint32_t>& screen, cGameWindow* window, const std::string& path) {
        cGameObject* button = window->node->FindChildByPath(path);
        EXPECT_NE(button, nullptr) << path;
        if (!button)
            return sCut{path, 0, {}};
        const cBoundingBox& box = button->transform.GetWorldBounds();
        return CutAround(screen, path, (box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 40);
    }

    // Shows one page of the panel and hides the others.
    static void ShowPage(cGameWindow* window, const std::string& shown) {
        for (const char* page : {"page_0", "page_1", "page_2", "page_3", "page_4", "page_5", "page_6"})
            if (cGameObject* object = window->node->FindChildByPath(page))
                object->SetVisible(shown == page);
    }
};

TEST_F(ContentBuildingPictures, EveryBuildButtonAndEveryDeedShowsAPictureOfItsOwn) {
    cResourceRef<cSceneResource> description("interface");
    ASSERT_TRUE(description);
    cGameWindow* window = BringIn("interface", description->GetRoot());

    // Every build button of the four build pages, each page drawn in turn.
    std::vector<sCut> builds;
    for (const char* page : {"page_0", "page_1", "page_2", "page_3"}) {
        ShowPage(window, page);
        const std::vector<uint32_t> screen = Frame(page);
        cGameObject* node = window->node->FindChildByPath(page);
        ASSERT_NE(node, nullptr) << page;
        const sObjectDesc* pageDesc = nullptr;
        for (const sObjectDesc& child : description->GetRoot()->children)
            if (child.name == page)
                pageDesc = &child;
        ASSERT_NE(pageDesc, nullptr);
        for (const sObjectDesc& button : pageDesc->children)
            if (Property(button, "ignore") != "true" && button.name.find("_button_") != std::string::npos)
                builds.push_back(ButtonCut(screen, window, std::string(page) + "/" + button.name));
    }
    EXPECT_EQ(builds.size(), 19u) << "four hotels, six sights, six shops and three services";
    ExpectAllApart(builds, 0.12f, "build buttons");

    // The deeds: the action page's buttons for a building on offer and for the player's own, and the
    // panel's own road and demolish buttons; the page buttons that open the build pages beside them.
    ShowPage(window, "page_6");
    for (const char* group : {"page_6/buy", "page_6/building"})
        window->node->FindChildByPath(group)->SetVisible(true);
    const std::vector<uint32_t> actions = Frame("page_6");
    std::vector<sCut> deeds = {ButtonCut(actions, window, "page_6/building/upgrade"),
                               ButtonCut(actions, window, "page_6/building/sell"),
                               ButtonCut(actions, window, "page_6/building/remove"),
                               ButtonCut(actions, window, "road")};
    ShowPage(window, "page_6");
    window->node->FindChildByPath("page_6/building")->SetVisible(false);
    window->node->FindChildByPath("page_6/buy")->SetVisible(true);
    const std::vector<uint32_t> offer = Frame("page_6_offer");
    deeds.push_back(ButtonCut(offer, window, "page_6/buy/buy"));
    // The demolish mode's button means the demolish deed: it shows the same picture.
    const sCut mode = ButtonCut(offer, window, "remove");
    EXPECT_LT(PixelsApart(mode, deeds[2]), 0.02f) << "the demolish mode and the demolish deed";
    for (int page = 0; page < 6; ++page)
        deeds.push_back(ButtonCut(offer, window, "button_" + std::to_string(page)));
    ExpectAllApart(deeds, 0.12f, "deeds and pages");
    delete window;
}

TEST_F(ContentBuildingPictures, EveryBuildingTypeStandsOnTheIslandInAShapeOfItsOwn) {
    // Every type's model from the buildings' scene (the ground plots are one type), each standing alone in a
    // square of 110 units, drawn in the plain colour of their object: the object's own clips and signs stay
    // out, so what is compared is the building itself.
    cResourceRef<cSceneResource> scene("buildings");
    ASSERT_TRUE(scene);
    const int geometry = cObjectFactory::GetObjectTypeIndex("geometry");
    ASSERT_GE(geometry, 0);
    sObjectDesc root;
    std::vector<std::string> types;
    for (const sObjectDesc& building : scene->GetRoot()->children) {
        if (building.model.rfind("bld_", 0) != 0 || building.name == "ground_2")
            continue;
        sObjectDesc alone;
        alone.name = building.name;
        alone.typeIndex = geometry;
        alone.model = building.model;
        const int at = int(types.size());
        alone.local.Translation(cVector3d(70.0f + float(at % 9) * 110.0f, 700.0f - float(at / 9) * 130.0f, 0.0f));
        root.children.push_back(alone);
        types.push_back(building.name);
    }
    EXPECT_GE(types.size(), 21u) << "the hq, the ground plot, 19 types to build and the lighthouse";
    cGameWindow* window = BringIn("buildings", &root);
    const std::vector<uint32_t> screen = Frame("models");
    const uint32_t background = CutAround(screen, "corner", 4, 4, 1).pixels[0];
    std::vector<sCut> models;
    for (size_t i = 0; i < types.size(); ++i)
        models.push_back(CutAround(screen, types[i], 70.0f + float(i % 9) * 110.0f, 700.0f - float(i / 9) * 130.0f, 90));
    // Each model shows: it covers a part of its square.
    for (const sCut& model : models) {
        const size_t covered = size_t(std::count_if(model.pixels.begin(), model.pixels.end(),
                                                    [background](uint32_t pixel) { return Apart(pixel, background); }));
        EXPECT_GT(covered, model.pixels.size() / 40) << model.name << " is not drawn";
    }
    float closestOutline = 1.0f, closestPixels = 1.0f;
    std::string outlinePair, pixelPair;
    for (size_t i = 0; i < models.size(); ++i)
        for (size_t j = i + 1; j < models.size(); ++j) {
            const sModelsApart apart = ModelsApart(models[i], models[j], background);
            const std::string pair = models[i].name + " and " + models[j].name;
            EXPECT_GE(apart.outline, 0.15f) << pair << " share an outline";
            EXPECT_GE(apart.pixels, 0.4f) << pair << " look alike";
            if (apart.outline < closestOutline)
                closestOutline = apart.outline, outlinePair = pair;
            if (apart.pixels < closestPixels)
                closestPixels = apart.pixels, pixelPair = pair;
        }
    std::printf("models: the closest outlines, %s, differ in %.0f%% of their pixels; the closest pictures, %s, in %.0f%%\n",
                outlinePair.c_str(), closestOutline * 100, pixelPair.c_str(), closestPixels * 100);
    delete window;
}

} // namespace
