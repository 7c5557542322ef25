// The bundled content of the material and worker pages, the rating and support buildings, the road set and
// the tourist meter: every child, clip, text and sound the code looks up by name is there, and the bundled
// panel builds its pages with their buttons, offers and clocks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/resource/xml_resource.h"
#include "source/scene/scene_resource.h"
#include "source/text_manager.h"
#include "source/windows/material_page.h"
#include "source/windows/tourist_meter.h"
#include "source/windows/worker_page.h"
#include "tests/content/content_fixture.h"

namespace {

using content_test::CollectClips;

// Checks the bundled content against the exact names and paths written in the tests, so a renamed
// scene child, clip, text or sound shows up as a failure that names it. The fixture mounts the
// content folder and loads the configuration before each test; that load also fills the text
// manager, which the text lookups rely on. The first test reads scene descriptions and the
// catalogue without creating game objects. The second builds live objects from the same interface
// scene and looks at what the page and meter classes have filled in.
class DeliveriesContent : public cContentTest {
protected:
    void SetUp() override {
        cContentTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the mounting would go on over a half-built stack.
        if (HasFatalFailure())
            return;
        Mount(ContentFolder());
        // Comes after Mount because "game_config" is looked up among the mounted resources; the
        // result is null when it is not found.
        config = LoadGameConfig(fonts, cursors);
    }
    void TearDown() override {
        // Gives back the one reference LoadGameConfig handed over, before the base fixture goes
        // down. GoogleTest runs TearDown even after a fatal failure in SetUp, so config may still
        // be null here.
        if (config)
            ReleaseResource(config);
        cContentTest::TearDown();
    }
    // The object of the scene path ("scene/child/..."), checked to exist.
    const sObjectDesc* Object(cSceneResource* scene, const std::string& path) {
        // A null scene counts as a missing object. The check is not fatal, so one run reports
        // every missing path, and a caller that reads the result has to test it for null first.
        const sObjectDesc* found = scene ? scene->FindObject(path) : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    cXmlResource* config = nullptr;
    std::map<int, std::string> fonts;
    std::map<std::string, std::string> cursors;
};

TEST_F(DeliveriesContent, PagesBuildingsRoadsAndMeterFindWhatTheyLookUp) {
    cResourceRef<cSceneResource> panel("interface");
    ASSERT_TRUE(panel);
    // Button names are relative to the page, while clocks are full paths, since
    // "interface/back_4/clock" lies outside page_4.
    struct sPage {
        std::string page;
        std::vector<std::string> buttons;
        std::vector<std::string> clocks;
    } pages[] = {
        {"interface/page_4",
         {"material_button_0", "material_button_1", "material_button_2", "material_button_bonus"},
         {"interface/page_4/build_progress", "interface/page_4/clock_big", "interface/back_4/clock"}},
        {"interface/page_5",
         {"worker_button_0", "worker_button_1", "worker_button_2"},
         {"interface/page_5/build_progress"}},
    };
    for (const sPage& page : pages) {
        for (const std::string& button : page.buttons)
            for (const char* child : {"lot", "price"})
                Object(panel.Get(), page.page + "/" + button + "/" + child);
        for (const std::string& path : page.clocks)
            if (const sObjectDesc* clock = Object(panel.Get(), path)) {
                std::set<std::string> clips;
                // The clips are gathered from the clock and all its descendants, so "build" and
                // "hide" may sit on different objects beneath it.
                CollectClips(*clock, clips);
                EXPECT_TRUE(clips.count("build") && clips.count("hide")) << path;
            }
    }
    // A selected rating or support building fills page 6's info object; a build button's info popup fills the
    // panel's detail block of its page.
    for (const char* path : {"interface/page_6/rating_info/name", "interface/page_6/rating_info/bag",
                             "interface/page_6/support_info/name", "interface/page_6/support_info/desc",
                             "interface/build_info/name", "interface/build_info/income", "interface/build_info/tourist",
                             "interface/rating_info/name", "interface/rating_info/bag", "interface/income_info/name",
                             "interface/income_info/income", "interface/support_info/name01",
                             "interface/support_info/desc"})
        Object(panel.Get(), path);

    cResourceRef<cSceneResource> buildings("buildings");
    ASSERT_TRUE(buildings);
    cResourceRef<cXmlResource> catalogue("building_config");
    ASSERT_TRUE(catalogue);
    for (int i = 0; i < 3; ++i) {
        const std::string type = "help_button_" + std::to_string(i);
        if (const sObjectDesc* range = Object(buildings.Get(), "buildings/" + type + "/range")) {
            EXPECT_FALSE(range->children.empty()) << type << ": a range covers something";
        }
        EXPECT_FALSE(cTextManager::Instance()->GetText(type + "_info").empty()) << type;
    }
    std::set<std::string> rated;
    // A type without a "people" attribute reads as an empty string and is left out, just like one
    // whose attribute is empty.
    for (const cXmlNode* type = catalogue->GetRoot().GetFirstChild(); type; type = type->GetNext())
        if (GetXmlAttribute(type, "people", "").size())
            rated.insert(GetXmlAttribute(type, "name", ""));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(rated.count("raiting_button_" + std::to_string(i))) << i << " has its people";

    cResourceRef<cSceneResource> roads("roads");
    ASSERT_TRUE(roads);
    for (int shape = 0; shape < 16; ++shape)
        if (const sObjectDesc* road = Object(roads.Get(), "roads/road_" + std::to_string(shape))) {
            EXPECT_FALSE(road->model.empty()) << shape;
        }
    // The temporary reference lives until the end of this statement, long enough for the lookup;
    // the returned pointer is not kept.
    Object(cResourceRef<cSceneResource>("no_tourist").Get(), "no_tourist/tourist");
    for (int i = 0; i < 4; ++i)
        Object(buildings.Get(), "buildings/hotel_button_" + std::to_string(i) + "/no_tourist");

    for (const char* sound : {"delivery_complete", "material_start", "worker_start", "rating_click"})
        EXPECT_TRUE(cResourceRef<cSoundResource>(sound)) << sound;
}

TEST_F(DeliveriesContent, TheBundledPanelBuildsItsPagesAndTheMeterItsFigure) {
    cResourceRef<cSceneResource> scene("interface");
    ASSERT_TRUE(scene);
    cGameObject* panel = new cGameObject("game_panel", manager->GetRoot());
    ASSERT_TRUE(panel->CreateChildren(scene->GetRoot()));
    // The cast gives null both for a missing child and for one built as another type, so the
    // assertion below covers either case. The pages get their own classes through the game types
    // that Mount registers.
    auto* materials = dynamic_cast<cMaterialPage*>(panel->node->FindChild("page_4"));
    auto* workers = dynamic_cast<cWorkerPage*>(panel->node->FindChild("page_5"));
    ASSERT_TRUE(materials && workers);
    // Three numbered buttons and the bonus one, with a base offer for each.
    EXPECT_EQ(materials->buttons.size(), 4u);
    EXPECT_EQ(materials->baseOffers.size(), 4u);
    for (cGameObject* clock : materials->clocks)
        EXPECT_NE(clock, nullptr);
    EXPECT_EQ(workers->buttons.size(), 3u);
    EXPECT_NE(workers->progressObject, nullptr);

    cTouristMeter* meter = new cTouristMeter("meter", panel);
    // Fatal, so the box is examined only once there is a figure.
    ASSERT_NE(meter->figure, nullptr);
    EXPECT_FALSE(meter->figureBox.IsEmpty());
}

} // namespace
