// The building catalogue: "building_config" read into types, cell values and researches (size forms, pad
// types, defaults, other attributes, repeated and missing elements), reloads that keep every record where
// it was, building objects made by type name from the "buildings" scene, and the offered types with their
// upgrade ceilings from the player's technologies.
#include "game/building_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "game/map_object.h"
#include "source/windows/popup_window.h"
#include "source/xml.h"
#include "sources/win32/stream.h"
#include "tests/game/game_fixtures.h"

namespace {

// Each test feeds a small configuration text through Read into the one catalogue that Instance()
// hands out, then checks it through the Find, Get and Create calls. Because that catalogue lives
// for the whole test, a second Read acts as a reload on top of the records already there, and
// several tests rely on this. TearDown deletes the catalogue, so the next test makes its own on
// first use.
class BuildingManagerTest : public game_fixtures::cGameTest {
protected:
    void TearDown() override {
        delete cBuildingManager::Peek();
        cGameTest::TearDown();
    }

    // The catalogue as it is after reading the configuration text (made on first use).
    cBuildingManager* Read(const std::string& text) {
        cBuildingManager* catalogue = cBuildingManager::Instance();
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        // Writing leaves the stream at its end, so it is set back to the start before the document
        // reads from it.
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        // An ASSERT would return without a value, which does not compile in a function that
        // returns a pointer. A text that does not parse is therefore reported here and the load
        // still goes on.
        EXPECT_TRUE(document.Load(stream));
        result = catalogue->LoadConfig(document.GetRoot());
        return catalogue;
    }
    static std::string Config(const std::string& children) {
        return "<building_config>" + children + "</building_config>";
    }

    // What LoadConfig answered in the latest Read; each further Read overwrites it.
    bool result = false;
};

// Pad types are matched by exact case. "land" and "water" have their own values, other text gives
// the shore, be it "Water" or an empty string, and only a missing attribute gives kPadNone. Sizes
// below one are raised to one cell, so "-2, 0" becomes 1 x 1, and a huge width is cut to
// kMaxFootprint.
TEST_F(BuildingManagerTest, SizesPadTypesAndDefaultsAreReadAsWritten) {
    const struct {
        const char* attributes;
        int32_t width, height, pad;
        bool logged; // the size is no footprint and is mended
    } cases[] = {
        {"size=\"2, 3\" pad_type=\"land\"", 2, 3, cBuildingType::kPadLand, false},
        {"size=\"2,3\" pad_type=\"water\"", 2, 3, cBuildingType::kPadWater, false},
        {"size=\"4,   1\" pad_type=\"Water\"", 4, 1, cBuildingType::kPadShore, false},
        {"size=\"3\" pad_type=\"shore\"", 3, 1, cBuildingType::kPadShore, true}, // the height the scan misses
        {"size=\"0x2, 010\" pad_type=\"\"", 2, 8, cBuildingType::kPadShore, false}, // "%i": hex, octal
        {"pad_type=\"land\"", 1, 1, cBuildingType::kPadLand, true},                 // no size: one cell
        {"size=\"-2, 0\"", 1, 1, cBuildingType::kPadNone, true},
        {"size=\"99999999999, 5\"", cBuildingManager::kMaxFootprint, 5, cBuildingType::kPadNone, true},
        {"size=\"2 3\"", 2, 1, cBuildingType::kPadNone, true}, // no comma: the scan ends after the width
    };
    // Every row loads the same name "b" into the same catalogue, so each one is also a reload over
    // the row before. The row without a size must give 1 x 1 although the row before left 2 x 8,
    // and the first row without a pad type must give kPadNone although the record held kPadLand.
    for (const auto& c : cases) {
        std::string log =
            Logged([&] { Read(Config("<building name=\"b\" " + std::string(c.attributes) + "/>")); });
        const cBuildingType* type = cBuildingManager::Instance()->FindType("b");
        ASSERT_NE(type, nullptr) << c.attributes;
        EXPECT_EQ(type->width, c.width) << c.attributes;
        EXPECT_EQ(type->height, c.height) << c.attributes;
        EXPECT_EQ(type->padType, c.pad) << c.attributes;
        // Comparing the two flags checks both directions: a mended size must be logged, and a good
        // one must not be.
        EXPECT_EQ(log.find("is not a footprint") != std::string::npos, c.logged) << c.attributes;
    }

    // Every value given to "full" differs from the default that "bare" shows below, so a field
    // that was never read cannot pass by chance.
    cBuildingManager* catalogue = Read(Config(
        "<building name=\"full\" size=\"1, 1\" income=\"12\" materials=\"30\" worker=\"3\" raiting_0=\"7\" "
        "building_time=\"7.5\" demolish_time=\"2.5\" periodicity_buy_time=\"40\" demolish_worker=\"2\" "
        "upgrade_cost_0=\"1000\" upgrade_cost_1=\"1500\" upgrade_cost_2=\"2000\" upgrade_cost_3=\"3000\" "
        "max_people=\"8\" repair_prob=\"0.5\"/>"
        "<building name=\"bare\" size=\"1, 1\"/>"));
    EXPECT_TRUE(result);
    const cBuildingType* full = catalogue->FindType("full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->income, 12);
    EXPECT_EQ(full->materials, 30);
    EXPECT_EQ(full->workers, 3);
    EXPECT_EQ(full->rating, 7);
    EXPECT_FLOAT_EQ(full->buildTime, 7.5f);
    EXPECT_FLOAT_EQ(full->demolishTime, 2.5f);
    EXPECT_FLOAT_EQ(full->salePeriod, 40.0f);
    EXPECT_EQ(full->demolishWorkers, 2);
    EXPECT_EQ(full->upgradeCost[0], 1000);
    EXPECT_EQ(full->upgradeCost[3], 3000);
    // Only max_people and repair_prob are left for the map. Attributes that have a field of their
    // own, and the name, are not kept there a second time.
    EXPECT_EQ(full->attributes.size(), 2u);
    EXPECT_EQ(full->GetInt("max_people", 0), 8);
    EXPECT_FLOAT_EQ(full->GetFloat("repair_prob", 0.0f), 0.5f);
    // The fallback is an unusual number, so it cannot be mistaken for a zero returned for a
    // missing attribute.
    EXPECT_EQ(full->GetInt("missing", -4), -4);
    EXPECT_EQ(full->attributes.count("name"), 0u);

    const cBuildingType* bare = catalogue->FindType("bare");
    ASSERT_NE(bare, nullptr);
    // With only a name and a size given, both times fall back to 5 seconds and demolition to one
    // worker, while the income and the sale period stay zero.
    EXPECT_EQ(bare->padType, cBuildingType::kPadNone);
    EXPECT_FLOAT_EQ(bare->buildTime, 5.0f);
    EXPECT_FLOAT_EQ(bare->demolishTime, 5.0f);
    EXPECT_FLOAT_EQ(bare->salePeriod, 0.0f);
    EXPECT_EQ(bare->demolishWorkers, 1);
    EXPECT_EQ(bare->income, 0);

    // A document may not give an attribute twice, but a tree built in code may: the last wins.
    cXmlDocument twice("building_config");
    // The tree is built by hand and passed straight to LoadConfig, which bypasses the parser and
    // its rule against repeated attributes.
    cXmlNode* building = twice.GetRoot().AddChild("building");
    building->AddAttribute("name")->value = "twice";
    building->AddAttribute("income")->value = "12";
    building->AddAttribute("income")->value = "15";
    EXPECT_TRUE(catalogue->LoadConfig(twice.GetRoot()));
    ASSERT_NE(catalogue->FindType("twice"), nullptr);
    EXPECT_EQ(catalogue->FindType("twice")->income, 15);
}

TEST_F(BuildingManagerTest, CellValuesAndResearchesComeFromTheirFirstElements) {
    cBuildingManager* catalogue = Read(
        Config("<cell_type_values><cell_type_value cell_type=\"beach\" value=\"25\"/>"
               "<cell_type_value cell_type=\"rock\" value=\"x\"/><other/></cell_type_values>"
               "<cell_type_values><cell_type_value cell_type=\"beach\" value=\"90\"/></cell_type_values>"
               "<researches><research building=\"str_1\" time=\"30\" money_time=\"100\" money_fast=\"500\" "
               "building_2=\"pier\" building_0=\"hotel_button_0\" building_1=\"\" building_10=\"no\"/>"
               "<research/></researches>"
               "<researches><research building=\"late\" time=\"1\"/></researches>"));
    // Values are written in percent and kept as fractions, so 25 becomes 0.25. The second
    // cell_type_values block is not read; its 90 would have given 0.9.
    EXPECT_FLOAT_EQ(catalogue->GetCellValue("beach"), 0.25f);
    // Text that is no number gives zero, and so does a cell type that is not listed, so a caller
    // cannot tell the two apart by the value.
    EXPECT_FLOAT_EQ(catalogue->GetCellValue("rock"), 0.0f);
    EXPECT_FLOAT_EQ(catalogue->GetCellValue("sand"), 0.0f);
    const sResearchEntry* research = catalogue->FindResearch("str_1");
    ASSERT_NE(research, nullptr);
    EXPECT_FLOAT_EQ(research->time, 30.0f);
    EXPECT_EQ(research->moneyTime, 100);
    EXPECT_EQ(research->moneyFast, 500);
    // The list follows the number in the attribute's name, not the written order: building_0 comes
    // before building_2. The empty building_1 is skipped without ending the list, and building_10
    // is not taken.
    EXPECT_EQ(research->buildings, (std::vector<std::string>{"hotel_button_0", "pier"}));
    EXPECT_NE(catalogue->FindResearch(""), nullptr)
        << "a research without a name is kept under the empty one";
    // "late" stands in the second researches element, and only the first one is read.
    EXPECT_EQ(catalogue->FindResearch("late"), nullptr);
}

TEST_F(BuildingManagerTest, ReloadsKeepRecordsAndPointersAndForgetTheOfferedTypes) {
    const std::string config = Config(
        "<building name=\"a\" size=\"1, 1\" income=\"1\"/><building name=\"a\" size=\"2, 2\" income=\"2\"/>"
        "<researches><research building=\"r\" building_0=\"x\" building_1=\"y\"/></researches>");
    cBuildingManager* catalogue = Read(config);
    const cBuildingType* a = catalogue->FindType("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->income, 2) << "a later element of the same name wins";
    const sResearchEntry* r = catalogue->FindResearch("r");
    catalogue->MakeTypeAvailable("a");
    EXPECT_TRUE(catalogue->IsAvailable("a"));

    // This configuration names neither "a" nor any research. The offered types are cleared by the
    // load, but the records stay, so pointers held elsewhere remain good.
    Read(Config("<building name=\"b\" size=\"1, 1\"/>"));
    EXPECT_FALSE(catalogue->IsAvailable("a"));
    EXPECT_EQ(catalogue->FindType("a"), a) << "records no longer in the file stay";
    // Reading the same text again must refill the research's list, not add to it; otherwise it
    // would grow to x, y, x, y.
    for (int i = 0; i < 2; ++i) {
        Read(config);
        EXPECT_EQ(catalogue->FindType("a"), a);
        EXPECT_EQ(catalogue->FindResearch("r"), r);
        EXPECT_EQ(r->buildings, (std::vector<std::string>{"x", "y"}));
    }
}

TEST_F(BuildingManagerTest, AWrongOrMissingConfigurationLeavesTheTables) {
    cBuildingManager* catalogue = Read(Config("<building name=\"kept\" size=\"1, 1\"/>"));
    // The root's name is checked before anything is read, so the building inside the wrong root
    // never reaches the table.
    std::string log =
        Logged([&] { Read("<buildings><building name=\"other\" size=\"1, 1\"/></buildings>"); });
    EXPECT_FALSE(result);
    EXPECT_NE(log.find("not \"building_config\""), std::string::npos);
    EXPECT_NE(catalogue->FindType("kept"), nullptr);
    EXPECT_EQ(catalogue->FindType("other"), nullptr);
    // Without an argument LoadConfig looks for the configuration resource, which this test has not
    // added. It fails with a message and leaves the earlier records alone.
    log = Logged([&] { EXPECT_FALSE(catalogue->LoadConfig()); });
    EXPECT_NE(log.find("No building configuration"), std::string::npos);
    EXPECT_NE(catalogue->FindType("kept"), nullptr);
}

TEST_F(BuildingManagerTest, TheConfigurationResourceIsReadWhenTheCatalogueIsMade) {
    // The resource has to be there before the first Instance() call, because making the catalogue
    // is what reads it. Read is not used here, so nothing else could have supplied "hq".
    content.AddXml("building_config", Config("<building name=\"hq\" size=\"2, 2\" pad_type=\"land\"/>"));
    const cBuildingType* hq = cBuildingManager::Instance()->FindType("hq");
    ASSERT_NE(hq, nullptr);
    EXPECT_EQ(hq->width, 2);
}

TEST_F(BuildingManagerTest, BuildingsAreMadeByTypeNameFromTheirDescriptions) {
    content.DeclareScene("buildings", "<object name=\"hotel_button_0\"><object name=\"roof\"/>"
                                      "<object name=\"pb\"/></object>"
                                      "<object name=\"ground_2\"><object name=\"grass\"/></object>");
    content.DeclareScene("sale_sfx", "<object name=\"sale\"/>");
    content.DeclareScene("buy_house_sfx", "<object name=\"buy\"/>");
    cBuildingManager* catalogue = Read(Config("<building name=\"hotel_button_0\" size=\"2, 3\"/>"
                                              "<building name=\"ground\" size=\"1, 1\"/>"));
    // The level is a local, so it is gone before TearDown deletes the catalogue whose types its
    // buildings point to.
    cGameObject level("level", nullptr);

    cMapObject* hotel = catalogue->CreateBuilding(&level, "hotel_button_0");
    ASSERT_NE(hotel, nullptr);
    EXPECT_EQ(hotel->GetParent(), &level);
    EXPECT_EQ(hotel->name, "hotel_button_0");
    EXPECT_EQ(hotel->type, catalogue->FindType("hotel_button_0"));
    // The footprint starts at cell 0, 0 and takes its extent from the type's size "2, 3".
    EXPECT_EQ(hotel->footprint, (sCellRect{0, 0, 2, 3}));
    EXPECT_NE(hotel->node->FindChild("roof"), nullptr);
    // The two sounds are not part of the building's own description. They come from the scenes
    // "sale_sfx" and "buy_house_sfx" and end up below its "pb" child.
    EXPECT_NE(hotel->node->FindChildByPath("pb/sfx/sale"), nullptr);
    EXPECT_NE(hotel->node->FindChildByPath("pb/sfx/buy"), nullptr);

    // A plot's number picks its description but is dropped from its name and type: "ground_2"
    // takes its children from "ground_2" and its type from "ground". "hotel_button_0" above keeps
    // its number in both.
    cMapObject* plot = catalogue->CreateBuilding(&level, "ground_2");
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->name, "ground");
    EXPECT_EQ(plot->type, catalogue->FindType("ground"));
    EXPECT_NE(plot->node->FindChild("grass"), nullptr) << "children from the full type name's description";

    // No description: logged, made without children, its footprint still from its type.
    cMapObject* bare = nullptr;
    const std::string log = Logged([&] { bare = catalogue->CreateBuilding(&level, "unknown_kind"); });
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(log.find("object[buildings/unknown_kind] not found"), std::string::npos);
    EXPECT_EQ(bare->type, nullptr);
    // What every building makes for itself is all it has: its hints and its offer's price.
    const cBuilding* bareBuilding = dynamic_cast<cBuilding*>(bare);
    ASSERT_NE(bareBuilding, nullptr);
    for (const cGameObject* child : bare->GetChildren())
        EXPECT_TRUE(child == bareBuilding->hints || child == bareBuilding->supportHints ||
                    child == bareBuilding->offerPopup)
            << child->name;
    // Without a level to put it in, no building is made, even for a known type.
    EXPECT_EQ(catalogue->CreateBuilding(nullptr, "hotel_button_0"), nullptr);
}

TEST_F(BuildingManagerTest, CreatorsAreFoundByNameAndTheFirstRegistrationStays) {
    // Static because the creators are plain functions of a local struct, which cannot use the
    // test's automatic variables. It tells which of them ran last.
    static int made = 0;
    struct sKinds {
        static cMapObject* First(const std::string& name, cGameObject* level) {
            made = 1;
            return new cBuilding(name, level);
        }
        static cMapObject* Second(const std::string& name, cGameObject* level) {
            made = 2;
            return new cBuilding(name, level);
        }
    };
    cBuildingFactory factory;
    factory.Register("kind", &sKinds::First);
    factory.Register("kind", &sKinds::Second);
    cGameObject level("level", nullptr);
    EXPECT_NE(factory.Create("kind", &level), nullptr);
    EXPECT_EQ(made, 1);
    // The factory itself answers null for a name nobody registered, whereas CreateBuilding above
    // still made a building for "unknown_kind".
    EXPECT_EQ(factory.Create("other", &level), nullptr);
}

TEST_F(BuildingManagerTest, OfferedTypesTakeTheirCeilingFromTheTechnologies) {
    // The catalogue is left without types on purpose: offering a type and asking for its ceiling
    // do not need a record of it.
    cBuildingManager* catalogue = Read(Config(""));
    cGameState* state = Player();
    ASSERT_NE(state, nullptr);
    // No technology entries: everything is granted.
    catalogue->MakeTypeAvailable("pier");
    EXPECT_EQ(catalogue->GetCeiling("pier"), 3);

    // Level 3 is refused and level 2 granted, so the ceiling is 2. The "#2" in the offered name is
    // cut off for the ceiling, which is asked for by the plain name, yet the type counts as
    // available under both spellings.
    state->technologies["hotel_button_0#3"] = false;
    state->technologies["hotel_button_0#2"] = true;
    catalogue->MakeTypeAvailable("hotel_button_0#2");
    EXPECT_EQ(catalogue->GetCeiling("hotel_button_0"), 2);
    EXPECT_TRUE(catalogue->IsAvailable("hotel_button_0"));
    EXPECT_TRUE(catalogue->IsAvailable("hotel_button_0#2"));

    // With all three levels now refused, offering the type again lowers its ceiling from 2 to 0,
    // so the ceiling is worked out anew at each offer.
    state->technologies["hotel_button_0#2"] = false;
    state->technologies["hotel_button_0#1"] = false;
    catalogue->MakeTypeAvailable("hotel_button_0");
    EXPECT_EQ(catalogue->GetCeiling("hotel_button_0"), 0) << "overwritten name by name";
    // A type that was never offered answers -1, which keeps it apart from an offered type whose
    // ceiling is 0.
    EXPECT_EQ(catalogue->GetCeiling("never"), -1);
    EXPECT_FALSE(catalogue->IsAvailable("never"));
}

} // namespace
