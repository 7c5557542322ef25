// The level document: what a load gives the level, and loads that replace the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/level_event.h"
#include "game/map_object.h"
#include "game/move_controller.h"
#include "source/Archiver/archiver.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "sources/win32/memory_stream.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

// The level script loads its document at every start, as the bundled levels do.
const char kLevelDocumentIsleScript[] = R"(
function OnLoading() end
function Initialize() load_xml('isle_data') end
)";

// Out of order times, two types at 30 (one with two records), a time that is no number and a type that is
// none of the registry's.
const char kDocument[] = R"(<level>
<settings gold_time="120" none_money="5"/>
<available_building_types><building name="hut"/><other name="shed"/></available_building_types>
<buildings>
  <building index="9" type="hut" player_own="true" cost="500"/>
  <building index="47" type="shed"/>
  <building index="-3" type="hut"/>
</buildings>
<cells>
  <cell index="2" water="True" road="True"/>
  <cell index="3" road="True"/>
  <cell index="4" work="True" sand="True"/>
  <cell index="9" sand="True"/>
  <cell index="5" unavailable="True"/>
  <cell index="48" water="True"/>
  <cell index="99999999999" water="True"/>
  <cell water="True" index="-1"/>
</cells>
<events>
  <e time="30" type="breakdown" target="hotel" duration="5"/>
  <e time="10" type="sale_by_type" target="kiosk"/>
  <e time="nan" type="breakdown" target="lost"/>
  <e time="30" type="building_sale" target="pier"/>
  <e time="inf" type="breakdown" target="never"/>
  <e time="30" type="breakdown" target="bar"/>
  <e time="20" type="storm" target="x"/>
  <e time="20" type="drown_tourist" target="1"/>
</events>
</level>)";

// The events of a document as "time type targets..." texts, in their order.
std::vector<std::string> Describe(const std::vector<cLevelEvent*>& events) {
    std::vector<std::string> texts;
    for (const cLevelEvent* event : events) {
        std::string text = std::to_string(static_cast<int>(event->time)) + " " + event->GetTypeName();
        for (const std::string& target : event->targets)
            text += " " + target;
        texts.push_back(text);
    }
    return texts;
}

// Replaces the bytes by their archive block packed with "Zlib"; false when they were not packed so.
bool PackedWithZlib(std::string& bytes, std::string& method) {
    cMemoryStream plain, packed;
    plain.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    plain.Seek(0, kStreamBegin);
    if (!cArchiverManager::Instance()->Pack(plain, packed, kPackDefault, method) || method != cZlibArchiver::kName)
        return false;
    bytes.assign(packed.GetBuffer(), packed.GetSize());
    return true;
}

// An event that loads the level document named by its target when it fires, as a script called from an
// event may.
class cReloadEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "reload"; }
    bool Test(const std::string& /*target*/) override { return true; }
    void Execute(const std::string& target) override {
        ++s_fired;
        cGameLevel::GetCurrent()->LoadXml(target);
    }
    static int s_fired;
};
int cReloadEvent::s_fired = 0;

cLevelEvent* MakeReload(const std::string& name, cGameLevel* level) {
    return new cReloadEvent(name, level);
}

class LevelDocumentTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        content.DeclareScene("isle",
                             "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
        content.AddXml("building_config", "<building_config>"
                                          "<building name=\"hut\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"shed\" size=\"2, 1\" pad_type=\"land\"/>"
                                          "<cell_type_values><cell_type_value cell_type=\"sand\" value=\"150\"/>"
                                          "</cell_type_values>"
                                          "</building_config>");
        content.AddXml("isle_data", kDocument);
        Write("isle.lua", kLevelDocumentIsleScript);
        cEventRegistry::Instance().Register("reload", &MakeReload);
        cReloadEvent::s_fired = 0;
    }
    void TearDown() override {
        cLevelTest::TearDown();
        resources.Clear();
    }
    // A level of its own, a field of that size whose script loads the document given at every start, run
    // from the map.
    cGameLevel* BeginWith(const std::string& name, int32_t width, int32_t height,
                          const std::string& document) {
        content.DeclareScene(name, "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"" +
                                       std::to_string(width) + "\" height=\"" + std::to_string(height) +
                                       "\"/>");
        content.AddXml(name + "_data", document);
        Write(name + ".lua",
              "function OnLoading() end\nfunction Initialize() load_xml('" + name + "_data') end\n");
        return Begin(name);
    }

    model_fixtures::cTestResources resources;
};

TEST_F(LevelDocumentTest, ALoadSetsPropertiesTypesBuildingsCellsAndMergedEventsInTimeOrder) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->grid.cells.size(), 48u);

    cBuildingManager* catalogue = cBuildingManager::Instance();
    EXPECT_TRUE(catalogue->IsAvailable("hut"));
    EXPECT_FALSE(catalogue->IsAvailable("shed")) << "only \"building\" children offer a type";

    // The hut stands; the shed would reach past the last cell and a negative index names none.
    ASSERT_EQ(level->grid.GetObjects().size(), 1u);
    auto* hut = dynamic_cast<cBuilding*>(level->grid.GetObjects()[0]);
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(level->grid.FindObjectAtCell(9), hut);
    EXPECT_FALSE(hut->owned) << "\"true\" is not \"True\"";
    EXPECT_EQ(hut->minCost, 500);
    EXPECT_EQ(hut->maxCost, 500);
    // The cell's type reaches the building (once more from the kept cell type when it was placed again).
    ASSERT_FALSE(hut->cellTypes.empty());
    EXPECT_EQ(hut->cellTypes.back(), "sand");

    const struct {
        int32_t index;
        bool available;
        int32_t water;
        int32_t occupant;
        const char* cellType;
    } cells[] = {
        {2, true, 1, sCell::kFree, ""}, // water and road give water without a road
        {3, true, 0, sCell::kRoad, ""},  {4, true, 0, sCell::kFree, "sand"}, {5, false, 0, sCell::kFree, ""},
        {47, true, 0, sCell::kFree, ""}, {0, true, 0, sCell::kFree, ""},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.index);
        const sCell& cell = level->grid.cells[static_cast<size_t>(c.index)];
        EXPECT_EQ(cell.available, c.available);
        EXPECT_EQ(cell.water, c.water);
        EXPECT_EQ(cell.occupant, c.occupant);
        EXPECT_EQ(cell.cellType, c.cellType);
    }
    EXPECT_EQ(level->grid.GetRoads().size(), 1u);
    ASSERT_EQ(level->workPlaces.size(), 1u);
    EXPECT_EQ(level->workPlaces[0].x0, 4);
    EXPECT_EQ(level->workPlaces[0].y0, 0);
    EXPECT_EQ(level->workPlaces[0].x1, 5);
    EXPECT_EQ(level->workPlaces[0].y1, 1);

    // One event per (time, type) in time order; the two at 30 may come either way round. The NaN and
    // infinite times and the unknown type make none.
    std::vector<std::string> events = Describe(level->timedEvents);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "10 sale_by_type kiosk");
    EXPECT_EQ(events[1], "20 drown_tourist 1");
    std::sort(events.begin() + 2, events.end());
    EXPECT_EQ(events[2], "30 breakdown hotel bar");
    EXPECT_EQ(events[3], "30 building_sale pier");
    EXPECT_FLOAT_EQ(level->timedEvents[2]->duration + level->timedEvents[3]->duration, 5.0f);
    EXPECT_EQ(level->timedEvents[0]->name, "event");
    EXPECT_FALSE(level->timedEvents[0]->repeating);
}

TEST_F(LevelDocumentTest, ASecondLoadReplacesEventsAndTypesAndARestartStartsTheWorkPlacesAgain) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    content.AddXml("second", "<level><settings money=\"750\"/><available_building_types><building name=\"shed\"/>"
                             "</available_building_types><cells><cell index=\"3\" road=\"True\" work=\"True\"/>"
                             "</cells><events><e time=\"50\" type=\"breakdown\" target=\"hut\"/></events></level>");
    ASSERT_TRUE(level->LoadXml("second"));
    EXPECT_EQ(state->money, 750);
    EXPECT_EQ(Describe(level->timedEvents), (std::vector<std::string>{"50 breakdown hut"}));
    EXPECT_FALSE(cBuildingManager::Instance()->IsAvailable("hut"));
    EXPECT_TRUE(cBuildingManager::Instance()->IsAvailable("shed"));
    EXPECT_EQ(level->workPlaces, (std::vector<sCellRect>{{3, 0, 4, 1}})) << "a second document replaces them";
    EXPECT_EQ(level->grid.GetRoads().size(), 1u) << "a road already laid stays single";

    // The first document again places its hut a second time over the first.
    ASSERT_TRUE(level->LoadXml("isle_data"));
    EXPECT_EQ(level->grid.GetObjects().size(), 2u);
    EXPECT_EQ(level->timedEvents.size(), 4u);

    // A restart resets the grid and the script loads its document again: one work place, not more.
    level->Reinitialize();
    EXPECT_EQ(level->workPlaces.size(), 1u);
    EXPECT_EQ(level->grid.GetObjects().size(), 1u);

    // A missing document leaves no events and no offered types.
    EXPECT_FALSE(level->LoadXml("no_such_document"));
    EXPECT_TRUE(level->timedEvents.empty());
    EXPECT_TRUE(level->pendingTimedEvents.empty());
    EXPECT_TRUE(cBuildingManager::Instance()->available.empty());
}

TEST_F(LevelDocumentTest, WorkPlacesAreFieldCellsNamedOnceWithinTheirBoundAndEveryLoadReplacesThem) {
    // A field of 32 x 16 cells, all roads: cells 0 and 1 named twice, then 300 cells, then two cells off the
    // field.
    std::string document = "<level><cells>";
    const auto work = [&document](int64_t index) {
        document += "<cell index=\"" + std::to_string(index) + "\" road=\"True\" work=\"True\"/>";
    };
    for (int32_t index : {0, 1, 0, 1})
        work(index);
    for (int32_t index = 2; index < 300; ++index)
        work(index);
    work(512);
    work(4096);
    for (int32_t index = 300; index < 512; ++index)
        document += "<cell index=\"" + std::to_string(index) + "\" road=\"True\"/>";
    document += "</cells></level>";
    cGameLevel* level = nullptr;
    const std::string log = game_fixtures::CaptureLog([&] { level = BeginWith("wide", 32, 16, document); });
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->grid.cells.size(), 512u);

    // The first cells named, each once, in the document's order.
    const auto expected = [] {
        std::vector<sCellRect> places;
        for (int32_t index = 0; index < static_cast<int32_t>(cGameLevel::kMaxWorkPlaces); ++index)
            places.push_back(sCellRect{index % 32, index / 32, index % 32 + 1, index / 32 + 1});
        return places;
    }();
    EXPECT_EQ(level->workPlaces, expected);
    EXPECT_NE(log.find("names 2 work places a second time"), std::string::npos) << log;
    EXPECT_NE(log.find("more than " + std::to_string(cGameLevel::kMaxWorkPlaces) + " work places: the " +
                       std::to_string(300 - cGameLevel::kMaxWorkPlaces) + " after them"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cell 512 lies outside"), std::string::npos) << log;
    EXPECT_NE(log.find("cell 4096 lies outside"), std::string::npos) << log;

    // The passers-by walk from them while the level plays; the document loaded again, by the script at a
    // restart or by hand, leaves the same work places, not twice as many.
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_GT(cMoveController::GetCount(level), 0);
    EXPECT_TRUE(level->LoadXml("wide_data"));
    EXPECT_EQ(level->workPlaces, expected);
    level->OnRestart(nullptr);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(level->workPlaces, expected);
}

TEST_F(LevelDocumentTest, ADocumentLargerThanALevelMayHaveIsRefusedUnreadAndTheLevelPlaysWithoutIt) {
    const uint32_t bound = cGameLevel::kMaxDocumentBytes;
    // Settings and a work place, then a comment that fills the document to the size given.
    const auto sized = [](uint32_t size) {
        const std::string head = "<level><settings money=\"750\"/><cells><cell index=\"3\" work=\"True\"/>"
                                 "</cells><!--",
                          tail = "--></level>";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    // The size that counts is the one read: a file's, a block's in memory, or what a packed block unpacks to.
    enum eStored { kFile, kStream, kPacked };
    const struct {
        const char* name;
        uint32_t size;
        eStored stored;
        bool read;
    } cases[] = {
        {"file_at_bound", bound, kFile, true},     {"file_past_bound", bound + 1, kFile, false},
        {"at_bound", bound, kStream, true},        {"past_bound", bound + 1, kStream, false},
        {"packed_at_bound", bound, kPacked, true}, {"packed_past_bound", bound + 1, kPacked, false},
    };
    for (const auto& c : cases)
        if (c.stored == kFile)
            Write(std::string(c.name) + ".xml", sized(c.size));

    // A level whose script loads a document too large starts and plays as one without its document.
    cGameLevel* level = nullptr;
    const std::string started =
        game_fixtures::CaptureLog([&] { level = BeginWith("vast", 8, 6, sized(bound + 1)); });
    ASSERT_NE(level, nullptr);
    EXPECT_NE(started.find("The level document \"vast_data\" holds"), std::string::npos) << started;
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_TRUE(level->workPlaces.empty());
    const int32_t money = state->money;
    EXPECT_NE(money, 750);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->money = money;
        std::string bytes = sized(c.size), method;
        if (c.stored == kPacked) {
            ASSERT_TRUE(PackedWithZlib(bytes, method));
            ASSERT_LT(bytes.size(), 65536u) << "a few kB packed";
        }
        if (c.stored != kFile)
            content.AddXml(c.name, bytes, method);
        bool loaded = false;
        const std::string log = game_fixtures::CaptureLog([&] { loaded = level->LoadXml(c.name); });
        EXPECT_EQ(loaded, c.read);
        EXPECT_EQ(state->money, c.read ? 750 : money);
        EXPECT_EQ(level->workPlaces.size(), c.read ? 1u : 0u);
        cXmlResource* resource = cResourceManager::GetRegistry<cXmlResource>()[c.name];
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetRoot().GetFirstChild() != nullptr, c.read)
            << "a refused document is never read";
        const std::string refusal = "The level document \"" + std::string(c.name) + "\" holds " +
                                    std::to_string(c.size) + " bytes, more than the " +
                                    std::to_string(bound) + " a level may have: not read";
        EXPECT_EQ(log.find(refusal) != std::string::npos, !c.read) << log;
        EXPECT_EQ(log.find("No level document"), std::string::npos) << log;
        Step();
    }
}

// A document that cannot be read, whether its XML is refused or its packed block is damaged, is no load:
// the level goes on as one without a document, and the log names it.
TEST_F(LevelDocumentTest, ADocumentThatCannotBeReadIsNoLoad) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    const std::string document = "<level><settings money=\"750\"/><cells><cell index=\"3\" work=\"True\"/>"
                                 "</cells></level>";
    // How the stored bytes are made from the document: as they are, or packed with the header's claim of
    // the unpacked size moved by the given count.
    const struct {
        const char* name;
        std::string text;
        bool packed;
        int32_t claimMoved;
        bool read;
    } cases[] = {
        {"plain", document, false, 0, true},
        {"refused", document + "junk", false, 0, false},
        {"packed", document, true, 0, true},
        {"packed_past_claim", document, true, -1, false},
        {"packed_short_of_claim", document, true, 1, false},
        {"packed_refused", "<level><settings money=\"750\"/></other>", true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->money = 100;
        std::string bytes = c.text, method;
        if (c.packed) {
            ASSERT_TRUE(PackedWithZlib(bytes, method));
            // The claim is the first four bytes, little-endian; the document is shorter than 256 bytes.
            ASSERT_EQ(static_cast<unsigned char>(bytes[0]), c.text.size());
            bytes[0] = static_cast<char>(static_cast<int32_t>(c.text.size()) + c.claimMoved);
        }
        content.AddXml(c.name, bytes, method);
        bool loaded = !c.read;
        const std::string log = game_fixtures::CaptureLog([&] { loaded = level->LoadXml(c.name); });
        EXPECT_EQ(loaded, c.read) << log;
        EXPECT_EQ(state->money, c.read ? 750 : 100);
        EXPECT_EQ(level->workPlaces.size(), c.read ? 1u : 0u);
        const std::string refusal = "The level document \"" + std::string(c.name) + "\" cannot be read";
        EXPECT_EQ(log.find(refusal) != std::string::npos, !c.read) << log;
        EXPECT_EQ(log.find("No level document"), std::string::npos) << log;
        Step();
    }
}

TEST_F(LevelDocumentTest, AnEventThatLoadsADocumentOutlivesTheLoadAndTheWalkGoesOnWithTheNewEvents) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The reloading event sits at the front of the walk; the new document's own event lies ahead.
    content.AddXml("reloading", "<level><events><e time=\"0\" type=\"reload\" target=\"later\"/>"
                                "<e time=\"0\" type=\"breakdown\" target=\"hut\"/></events></level>");
    content.AddXml("later", "<level><events><e time=\"100000\" type=\"breakdown\" target=\"shed\"/>"
                            "<e time=\"0\" type=\"reload\" target=\"later\"/></events></level>");
    ASSERT_TRUE(level->LoadXml("reloading"));
    level->pendingTimedEvents = level->timedEvents;
    for (int i = 0; i < 4; ++i)
        Step();
    // It fired once: the new document's reload was due already and is not walked again.
    EXPECT_EQ(cReloadEvent::s_fired, 1);
    EXPECT_TRUE(level->retiredTimedEvents.empty());
    ASSERT_EQ(level->pendingTimedEvents.size(), 1u);
    EXPECT_EQ(level->pendingTimedEvents[0]->targets, (std::vector<std::string>{"shed"}));
    EXPECT_EQ(level->timedEvents.size(), 2u);
}

TEST_F(LevelDocumentTest, BuildingsThatCannotStandAreNeverMadeAndADocumentMakesABoundedNumber) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The grid as a restart leaves it, without the start document's buildings and roads.
    level->grid.Load(level, nullptr);
    const size_t children = level->GetChildren().size();
    // Sheds two cells wide in the last column, and a hut past the last cell: none is made, not even for a
    // moment.
    std::string outside = "<level><buildings>";
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 10; ++i)
            outside += "<building index=\"" + std::to_string(row * 8 + 7) + "\" type=\"shed\"/>";
    outside += "<building index=\"48\" type=\"hut\"/></buildings></level>";
    content.AddXml("outside", outside);
    const std::string log = game_fixtures::CaptureLog([&] { ASSERT_TRUE(level->LoadXml("outside")); });
    EXPECT_NE(log.find("reaches outside"), std::string::npos) << log;
    EXPECT_TRUE(level->grid.GetObjects().empty());
    EXPECT_EQ(level->GetChildren().size(), children) << "nothing was made to be thrown away";

    // One more hut than a document makes, all on one cell, after the refused sheds (which do not count).
    std::string many = outside.substr(0, outside.size() - std::string("</buildings></level>").size());
    for (int32_t i = 0; i <= cGameLevel::kMaxDocumentBuildings; ++i)
        many += "<building index=\"" + std::to_string(i % 48) + "\" type=\"hut\"/>";
    content.AddXml("many", many + "</buildings></level>");
    const std::string bounded = game_fixtures::CaptureLog([&] { ASSERT_TRUE(level->LoadXml("many")); });
    EXPECT_EQ(level->grid.GetObjects().size(), static_cast<size_t>(cGameLevel::kMaxDocumentBuildings));
    EXPECT_NE(bounded.find("more than " + std::to_string(cGameLevel::kMaxDocumentBuildings) + " buildings"),
              std::string::npos)
        << bounded;
    const int32_t last = (cGameLevel::kMaxDocumentBuildings - 1) % 48;
    EXPECT_EQ(level->grid.GetObjects().back()->footprint,
              (sCellRect{last % 8, last / 8, last % 8 + 1, last / 8 + 1}))
        << "the last one made is the last the document may make";
}

TEST_F(LevelDocumentTest, RoadsUnderAndBesideLoadedBuildingsTakeTheShapesOfTheirFinalNeighbours) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The grid as a restart leaves it, without the start document's buildings and roads.
    level->grid.Load(level, nullptr);
    // Every cell a road, then huts and sheds over some of them: the shapes are chosen once the load is over.
    std::string document = "<level><cells>";
    for (int i = 0; i < 48; ++i)
        document += "<cell index=\"" + std::to_string(i) + "\" road=\"True\"/>";
    document +=
        "</cells><buildings><building index=\"9\" type=\"hut\"/><building index=\"20\" type=\"shed\"/>"
        "<building index=\"38\" type=\"hut\"/></buildings></level>";
    content.AddXml("paved", document);
    ASSERT_TRUE(level->LoadXml("paved"));
    ASSERT_EQ(level->grid.GetRoads().size(), 48u);
    ASSERT_EQ(level->grid.GetObjects().size(), 3u);
    std::vector<int32_t> shapes;
    for (cRoadPiece* piece : level->grid.GetRoads())
        shapes.push_back(piece->shape);
    // Asked again, every piece keeps its shape: none was left as it was before a building covered its side.
    for (cRoadPiece* piece : level->grid.GetRoads())
        piece->ChooseShape();
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(level->grid.GetRoads()[i]->shape, shapes[i]) << "road " << i;
    EXPECT_NE(level->grid.GetRoads()[1]->shape, level->grid.GetRoads()[0]->shape)
        << "the road above the hut has no way down, its neighbour has";
}

TEST_F(LevelDocumentTest, EveryTypedCellGivesItsTypeToTheFirstBuildingStandingOnIt) {
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The grid as a restart leaves it, without the start document's buildings and roads.
    level->grid.Load(level, nullptr);
    // A shed over cells 17 and 18, then a hut over cell 18 again (a load does not look): the shed stands
    // first.
    std::string document = "<level><buildings><building index=\"17\" type=\"shed\"/><building index=\"18\" "
                           "type=\"hut\"/><building index=\"30\" type=\"hut\"/></buildings><cells>";
    for (int i = 0; i < 48; ++i)
        document += "<cell index=\"" + std::to_string(i) + "\" sand=\"True\"/>";
    content.AddXml("typed", document + "</cells></level>");
    ASSERT_TRUE(level->LoadXml("typed"));
    ASSERT_EQ(level->grid.GetObjects().size(), 3u);
    auto* shed = dynamic_cast<cBuilding*>(level->grid.GetObjects()[0]);
    auto* hut = dynamic_cast<cBuilding*>(level->grid.GetObjects()[1]);
    auto* lone = dynamic_cast<cBuilding*>(level->grid.GetObjects()[2]);
    ASSERT_TRUE(shed && hut && lone);
    EXPECT_EQ(shed->cellTypes, (std::vector<std::string>{"sand", "sand"})) << "one for each of its cells";
    EXPECT_TRUE(hut->cellTypes.empty()) << "its cell is the shed's first";
    EXPECT_EQ(lone->cellTypes, (std::vector<std::string>{"sand"}));

    // With the shed gone the hut is the first on cell 18.
    level->RemoveObject(shed);
    content.AddXml("again", "<level><cells><cell index=\"18\" sand=\"True\"/></cells></level>");
    ASSERT_TRUE(level->LoadXml("again"));
    EXPECT_EQ(hut->cellTypes, (std::vector<std::string>{"sand"}));
    EXPECT_EQ(level->grid.FindObjectAtCell(17), nullptr);
    shed->DeleteLater();
}

} // namespace
