// The level document: any document loads into a level on an 8 x 6 grid without a crash, touches no cell
// outside the grid, and leaves no more timed events and buildings than a document may hold, with finite
// times in time order, each with a target. The level then plays frames with its clock past every event, so
// that each fires on what the document built. A passer-by made on it then ends its target draws (no cell of
// this island lies ten cells from another) and keeps to the roads. Work places are cells of the grid, each
// once, within their bound, and a second load of the document leaves the same ones.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/drawn_scene_setup.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/level_event.h"
#include "game/map_object.h"
#include "game/move_controller.h"
#include "source/scene/geometry_object.h"
#include "source/xml.h"

namespace {

const char kCatalogue[] = "<building_config><building name=\"hut\" size=\"1, 1\" pad_type=\"land\"/>"
                          "<building name=\"shed\" size=\"2, 3\"/><cell_type_values>"
                          "<cell_type_value cell_type=\"sand\" value=\"150\"/></cell_type_values></building_config>";

cGameLevel* MakeLevel() {
    fuzz::EnsureDrawnScene();
    RegisterLevelEventTypes();
    cXmlDocument catalogue;
    fuzz::Check(fuzz::Parse(catalogue, reinterpret_cast<const uint8_t*>(kCatalogue), sizeof(kCatalogue) - 1),
                "the catalogue parses");
    cBuildingManager::Instance()->LoadConfig(catalogue.GetRoot());
    cGameLevel* level = new cGameLevel("fuzz_level", sLevelDesc());
    cGeometryObject* field = new cGeometryObject("field", level);
    field->properties.SetProperty("width", "8");
    field->properties.SetProperty("height", "6");
    field->SetModel("quad");
    level->grid.Load(level, field);
    fuzz::Check(level->grid.cells.size() == 48u, "the grid has its cells");
    return level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cGameLevel* level = MakeLevel();
    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    // Every input starts on an empty grid, as a restart does.
    level->grid.Load(level, nullptr);
    level->workPlaces.clear();
    level->LoadDocument(&document.GetRoot());
    const std::vector<sCellRect> firstPlaces = level->workPlaces;
    level->LoadDocument(&document.GetRoot());
    fuzz::Check(level->workPlaces == firstPlaces, "a second load replaces the work places");
    fuzz::Check(level->workPlaces.size() <= cGameLevel::kMaxWorkPlaces,
                "a document names few enough work places");

    fuzz::Check(level->grid.cells.size() == 48u, "the grid keeps its size");
    fuzz::Check(level->timedEvents.size() <= cGameLevel::kMaxTimedEvents,
                "a document holds few enough events");
    fuzz::Check(level->grid.GetObjects().size() <= 2u * cGameLevel::kMaxDocumentBuildings,
                "each load makes few enough buildings");
    // Sorted within an "events" element; two elements follow one another as the document has them.
    size_t eventLists = 0;
    for (const cXmlNode* child = document.GetRoot().GetFirstChild(); child; child = child->GetNext())
        eventLists += child->name == "events";
    for (const sCellRect& place : level->workPlaces)
        fuzz::Check(place.x0 >= 0 && place.x0 < 8 && place.y0 >= 0 && place.y0 < 6 && place.x1 == place.x0 + 1 &&
                        place.y1 == place.y0 + 1,
                    "a work place is a cell of the grid");
    for (size_t i = 0; i < level->workPlaces.size(); ++i)
        fuzz::Check(std::find(level->workPlaces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              level->workPlaces.end(), level->workPlaces[i]) == level->workPlaces.end(),
                    "a work place is named once");
    for (size_t i = 0; i < level->timedEvents.size(); ++i) {
        const cLevelEvent* event = level->timedEvents[i];
        fuzz::Check(std::isfinite(event->time), "an event's time is a number");
        fuzz::Check(!event->targets.empty(), "an event has a target");
        fuzz::Check(eventLists > 1 || i == 0 || level->timedEvents[i - 1]->time <= event->time,
                    "events are in time order");
    }
    fuzz::Check(level->pendingTimedEvents.size() <= level->timedEvents.size(), "pending events are the level's");

    // A run: every event falls due, in two steps of the clock, and fires on the buildings and cells loaded.
    level->pendingTimedEvents = level->timedEvents;
    for (float clock : {0.0f, 50.0f, std::numeric_limits<float>::max()}) {
        level->levelClock = clock;
        level->Update(0.1f);
    }
    fuzz::Check(level->pendingTimedEvents.empty(), "every event fired");
    for (const cMapObject* object : level->grid.GetObjects()) {
        const sCellRect& rect = object->footprint;
        fuzz::Check(rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= 8 && rect.y1 <= 6,
                    "a building stands on the grid");
    }

    cMoveController* walker = new cMoveController("walker", level);
    for (const sPathPoint& point : walker->path.GetPoints()) {
        int32_t column = 0, row = 0;
        fuzz::Check(level->grid.WorldToCell(point.Position(), column, row), "a passer-by stays on the grid");
        fuzz::Check(level->grid.GetCell(row * 8 + column)->occupant == sCell::kRoad, "a passer-by walks on roads");
    }
    delete walker;
    return 0;
}
