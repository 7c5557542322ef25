// Hostile and oversized level documents on the bundled content, in the real game run headless: a level of its
// own over a field of the size asked for, a document made for the case read into it
// (`cGameLevel::LoadDocument`), then frames played with the level clock past every timed event. Prints, per
// case, the time to read the document, the most memory the process held meanwhile beyond what it held before
// (peak resident size), what the level holds afterwards, and a frame's time with nothing due and with every
// timed event due (times are the main thread's processor time; on a busy machine the wall clock also counts
// the waits for a processor). The budget: a document at the field's limits reads in under 2 s and 300 MB; no
// frame spends more than 50 ms on events.
//
//   level_document_bench <case> [count] [side]
//     events N        N timed events at different times, all due in one frame
//     merged N        N "sale_by_type" events at one time (one event, N targets), 2,000 buildings listed
//     roads N S       an S x S field of roads, then N hotels
//     typed N S       N income buildings, then every cell of an S x S field given a cell type
//     outside N       N hotels whose footprint leaves the field
//     income N        N income buildings
//     drowns N        N drowning events due at once on the largest field, without a cell to drown in
//     sales N         N sales by type due at once on the largest field, as many buildings as a document
//                     makes, of none of the types
//     limit           the largest field, every cell typed, as many hotels as fit, as many events as held
//     all             every case above at the sizes the measurements were made with
//
//   level_document_bench bound <kind>
//     A document of the largest size a level may have, read the way the level script reads it (the resource
//     is found, parsed and loaded), on the largest field; then frames with every passer-by out and a route
//     from every work place. Prints the read time, the whole process's peak resident size (the bundled game
//     included) and the slowest frame. Kinds: empty (nothing but empty elements), events (empty event
//     elements, each a record to sort), attribute (one building whose type is one attribute filling the
//     document), work (every work place a document may name, then the same cells again), cells (cell
//     elements, each laying a road on a work place of a typed cell), toplevel (empty top-level elements,
//     each with an attribute of its own, which the reader merges into one: read against the same elements
//     under one root, with the ratio of the two reads; the goal is at most 2).
//   level_document_bench bounds
//     each kind in a process of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bundled_game.h"
#include "bench/field_scene.h"
#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/level_event.h"
#include "game/map_object.h"
#include "game/move_controller.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "source/scene/geometry_object.h"
#include "source/windows/game_panel.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The main thread's own processor time, ms: on a shared machine the wall clock also counts the waits for a
// processor.
double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

// The process's resident size now and its peak since the last reset, kB.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::char_traits<char>::length(field), field) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

cGameLevel* MakeLevel(int32_t columns, int32_t rows) {
    static bool registered = false;
    if (!registered) {
        // Cells of about the bundled islands' size.
        RegisterFieldModel("doc_bench_field", 20000.0f, 20000.0f);
        registered = true;
    }
    auto* level = new cGameLevel("doc_bench_isle", sLevelDesc());
    auto* field = new cGeometryObject("field", level);
    field->properties.SetProperty("width", std::to_string(columns));
    field->properties.SetProperty("height", std::to_string(rows));
    field->SetModel("doc_bench_field");
    level->grid.Load(level, field);
    level->Show();
    level->startAllowed = true;
    return level;
}

struct sCase {
    std::string name;
    int32_t columns = 64, rows = 64;
    std::string document;
};

std::string Cell(int32_t index, const char* attributes) {
    return "<cell index=\"" + std::to_string(index) + "\" " + attributes + "/>";
}
std::string Building(int32_t index, const char* type, const char* attributes = "") {
    return "<building index=\"" + std::to_string(index) + "\" type=\"" + type + "\" " + attributes + "/>";
}

sCase Make(const std::string& name, int count, int side) {
    sCase c;
    c.name = name + " " + std::to_string(count) + (side ? " " + std::to_string(side) : "");
    std::string& d = c.document;
    d = "<level>";
    if (name == "events") {
        d += "<events>";
        for (int i = 0; i < count; ++i)
            d += "<e time=\"" + std::to_string(20.0 + i * 1e-4) + "\" type=\"building_sale\" target=\"0\"/>";
        d += "</events>";
    } else if (name == "merged") {
        c.columns = c.rows = 128;
        d += "<buildings>";
        for (int i = 0; i < 2000; ++i)
            d += Building(i * 2 + (i / 64) * 128, "income_button_0");
        d += "</buildings><events>";
        for (int i = 0; i < count; ++i)
            d += "<e time=\"20\" type=\"sale_by_type\" target=\"kind" + std::to_string(i) + "\"/>";
        d += "</events>";
    } else if (name == "roads") {
        c.columns = c.rows = side;
        d += "<cells>";
        for (int i = 0; i < side * side; ++i)
            d += Cell(i, "road=\"True\"");
        d += "</cells><buildings>";
        for (int i = 0; i < count; ++i)
            d += Building((i * 2 % side) + (i * 2 / side) * 2 * side, "hotel_button_0");
        d += "</buildings>";
    } else if (name == "typed") {
        c.columns = c.rows = side;
        d += "<buildings>";
        for (int i = 0; i < count; ++i)
            d += Building(i % (side * side), "income_button_0");
        d += "</buildings><cells>";
        for (int i = 0; i < side * side; ++i)
            d += Cell(i, "beach=\"True\"");
        d += "</cells>";
    } else if (name == "outside") {
        d += "<buildings>";
        for (int i = 0; i < count; ++i)
            d += Building(63 + (i % 64) * 64, "hotel_button_0");
        d += "</buildings>";
    } else if (name == "income") {
        c.columns = c.rows = 256;
        d += "<buildings>";
        for (int i = 0; i < count; ++i)
            d += Building(i, "income_button_0");
        d += "</buildings>";
    } else if (name == "drowns" || name == "sales") {
        // The field at its limits without a free water cell, as many buildings as a document makes, and every
        // event of one kind due at once: each drowning looks over every cell, each sale over every building.
        c.columns = cCellGrid::kMaxSide;
        c.rows = static_cast<int32_t>(cCellGrid::kMaxCells / cCellGrid::kMaxSide);
        d += "<buildings>";
        for (int i = 0; i < cGameLevel::kMaxDocumentBuildings; ++i)
            d += Building(i * 2, "income_button_0");
        d += "</buildings><events>";
        for (int i = 0; i < count; ++i)
            d += "<e time=\"" + std::to_string(20 + i) + "\" type=\"" +
                 (name == "drowns" ? "drown_tourist" : "sale_by_type") + "\" target=\"kind" +
                 std::to_string(i) + "\"/>";
        d += "</events>";
    } else if (name == "limit") {
        c.columns = cCellGrid::kMaxSide;
        c.rows = static_cast<int32_t>(cCellGrid::kMaxCells / cCellGrid::kMaxSide);
        c.name = "limit " + std::to_string(c.columns) + " x " + std::to_string(c.rows);
        d += "<cells>";
        for (int32_t i = 0; i < c.columns * c.rows; ++i)
            d += Cell(i, (i % 7) == 0 ? "beach=\"True\" road=\"True\" work=\"True\""
                                      : "beach=\"True\" water=\"False\"");
        d += "</cells><buildings>";
        for (int32_t row = 0; row + 2 <= c.rows; row += 2)
            for (int32_t column = 0; column + 2 <= c.columns; column += 2)
                d += Building(row * c.columns + column, "hotel_button_0");
        d += "</buildings><events>";
        for (int i = 0; i < 100000; ++i) {
            static const char* const kTypes[] = {"breakdown", "sale_by_type", "building_sale",
                                                 "run_out_of_stock", "drown_tourist"};
            d += "<e time=\"" + std::to_string(20 + i % 5000) + "\" type=\"" + kTypes[i % 5] +
                 "\" target=\"" + std::to_string(i) + "\"/>";
        }
        d += "</events>";
    }
    d += "</level>";
    return c;
}

void Measure(const sCase& c) {
    cXmlDocument document;
    cMemoryStream stream;
    stream.Write(c.document.data(), static_cast<uint32_t>(c.document.size()));
    stream.Seek(0, kStreamBegin);
    const double parseCpu = ThreadMs();
    if (!document.Load(stream)) {
        std::printf("%s: the document does not parse\n", c.name.c_str());
        return;
    }
    const double parseMs = ThreadMs() - parseCpu;
    Clock::time_point start;
    cGameLevel* level = MakeLevel(c.columns, c.rows);
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    start = Clock::now();
    const double loadCpu = ThreadMs();
    level->LoadDocument(&document.GetRoot());
    const double loadMs = Ms(start);
    const double loadCpuMs = ThreadMs() - loadCpu;
    const long peak = StatusKb("VmHWM:");
    // Game time runs. A few frames with nothing due, then one with every timed event due: the difference is
    // what the events cost (the buildings' own updates run in both).
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->frozen = false;
    const auto frameMs = [&] {
        const double frameCpu = ThreadMs();
        level->Update(1.0f / 30.0f);
        return ThreadMs() - frameCpu;
    };
    // Rounds of a frame with nothing due and one with every timed event due again; the least of each, so
    // that a busy machine's stalls drop out.
    for (int frame = 0; frame < 4; ++frame)
        frameMs();
    double plain = 1.0e9, due = 1.0e9;
    for (int round = 0; round < 5; ++round) {
        level->pendingTimedEvents.clear();
        plain = std::min(plain, frameMs());
        level->pendingTimedEvents = level->timedEvents;
        level->levelClock = 1.0e6f;
        due = std::min(due, frameMs());
    }
    size_t targets = 0;
    for (const cLevelEvent* event : level->timedEvents)
        targets += event->targets.size();
    std::printf(
        "%-22s parse (processor) %7.1f ms  load %8.1f ms (processor %8.1f ms)  peak +%7.1f MB  | %zu "
        "buildings, %zu roads, "
        "%zu events (%zu targets) | frame (processor) %6.2f ms, with the events due %7.2f ms (+%.2f)\n",
        c.name.c_str(), parseMs, loadMs, loadCpuMs, (peak - before) / 1024.0, level->grid.GetObjects().size(),
        level->grid.GetRoads().size(), level->timedEvents.size(), targets, plain, due, due - plain);
    std::fflush(stdout);
}

// A document of the kind, as large as a level may have: what is left of the bound after the kind's own
// elements is filled with the kind's filler element.
std::string BoundDocument(const std::string& kind, int32_t columns) {
    const size_t bound = cGameLevel::kMaxDocumentBytes;
    std::string d = "<level>";
    std::string close = "</level>";
    const auto fill = [&](const std::string& element) {
        while (d.size() + element.size() + close.size() <= bound)
            d += element;
    };
    if (kind == "empty") {
        fill("<a/>");
    } else if (kind == "events") {
        d += "<events>";
        close = "</events>" + close;
        fill("<e/>");
    } else if (kind == "attribute") {
        d += "<buildings><building index=\"0\" type=\"";
        close = "\"/></buildings>" + close;
        d += std::string(bound - d.size() - close.size(), 'x');
    } else if (kind == "work" || kind == "cells") {
        d += "<cells>";
        close = "</cells>" + close;
        // The work places a document may name, each a road, spread over the field.
        std::vector<std::string> places;
        for (size_t i = 0; i < cGameLevel::kMaxWorkPlaces; ++i)
            places.push_back(Cell(static_cast<int32_t>(i * 37 % 256 * columns + i * 4 % columns),
                                  "road=\"True\" work=\"True\""));
        for (const std::string& place : places)
            d += place;
        if (kind == "work") {
            for (size_t i = 0;; ++i) {
                const std::string& again = places[i % places.size()];
                if (d.size() + again.size() + close.size() > bound)
                    break;
                d += again;
            }
        } else {
            for (int32_t i = 0;; ++i) {
                const std::string cell = Cell(i, "road=\"True\" work=\"True\" beach=\"True\"");
                if (d.size() + cell.size() + close.size() > bound)
                    break;
                d += cell;
            }
        }
    }
    return d + close;
}

// Registers the text as an xml resource of that name.
void RegisterDocument(const std::string& name, const std::string& text) {
    auto* stream = new cMemoryStream();
    stream->Write(text.data(), static_cast<uint32_t>(text.size()));
    stream->Seek(0, kStreamBegin);
    cResourceManager::Instance()
        ->CreateResource("xml", name, cResourceFile(cSharedPtr<cStream>(stream), ""))
        ->Register();
}

// Top-level elements, each with an attribute of its own, as many as fit in a level document, and the same
// elements under one root: each read the way the level script reads it, the least of a few reads each.
int MeasureTopLevel() {
    const size_t bound = cGameLevel::kMaxDocumentBytes;
    const std::string open = "<level>", close = "</level>";
    std::string elements;
    for (int i = 0;; ++i) {
        const std::string element = "<e a" + std::to_string(i) + "=\"1\"/>";
        if (open.size() + elements.size() + element.size() + close.size() > bound)
            break;
        elements += element;
    }
    RegisterDocument("doc_bench_bound_toplevel", elements);
    RegisterDocument("doc_bench_bound_oneroot", open + elements + close);
    cGameLevel* level = MakeLevel(64, 64);
    double topMs = 1.0e9, rootMs = 1.0e9;
    bool read = true;
    for (int round = 0; round < 3; ++round) {
        double cpu = ThreadMs();
        read = level->LoadXml("doc_bench_bound_toplevel") && read;
        topMs = std::min(topMs, ThreadMs() - cpu);
        cpu = ThreadMs();
        read = level->LoadXml("doc_bench_bound_oneroot") && read;
        rootMs = std::min(rootMs, ThreadMs() - cpu);
    }
    std::printf("bound toplevel  %8zu bytes %s: read (processor) %7.1f ms; the same under one root %7.1f ms; "
                "ratio %.2f (goal: at most 2)\n",
                elements.size(), read ? "read" : "REFUSED", topMs, rootMs, topMs / rootMs);
    std::fflush(stdout);
    return read ? 0 : 1;
}

int MeasureBound(const std::string& kind) {
    if (kind == "toplevel")
        return MeasureTopLevel();
    const int32_t columns = cCellGrid::kMaxSide;
    const int32_t rows = static_cast<int32_t>(cCellGrid::kMaxCells / cCellGrid::kMaxSide);
    const std::string name = "doc_bench_bound_" + kind;
    {
        const std::string text = BoundDocument(kind, columns);
        auto* stream = new cMemoryStream();
        stream->Write(text.data(), static_cast<uint32_t>(text.size()));
        stream->Seek(0, kStreamBegin);
        cResourceManager::Instance()
            ->CreateResource("xml", name, cResourceFile(cSharedPtr<cStream>(stream), ""))
            ->Register();
    }
    uint32_t bytes = 0;
    cResourceManager::Instance()->GetUnpackedSize<cXmlResource>(name, bytes);
    cGameLevel* level = MakeLevel(columns, rows);
    const long before = StatusKb("VmRSS:");
    const Clock::time_point start = Clock::now();
    const double readCpu = ThreadMs();
    const bool read = level->LoadXml(name);
    const double readMs = Ms(start), readCpuMs = ThreadMs() - readCpu;
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->frozen = false;
    // Every passer-by out (each plans its route as it comes), then frames; a tourist's route takes every work
    // place as its sources, on the whole field.
    double slowest = 0.0, total = 0.0;
    const int frames = 60;
    for (int frame = 0; frame < frames; ++frame) {
        const double frameCpu = ThreadMs();
        // The first frames each bring one more passer-by, who plans a route as it comes.
        if (cMoveController::GetCount(level) < cGameLevel::kMaxPassersBy)
            new cMoveController("walker", level);
        level->Update(1.0f / 30.0f);
        const double ms = ThreadMs() - frameCpu;
        slowest = std::max(slowest, ms);
        total += ms;
    }
    double routeMs = 0.0;
    if (!level->workPlaces.empty()) {
        std::vector<cVector3d> route;
        const double routeCpu = ThreadMs();
        level->grid.FindRoute(level->workPlaces, sCellRect{columns - 2, rows - 2, columns - 1, rows - 1},
                              route);
        routeMs = ThreadMs() - routeCpu;
    }
    std::printf("bound %-9s %8u bytes %s: read %7.1f ms (processor %7.1f ms)  process %6.1f MB before, peak "
                "%6.1f MB | %zu buildings, %zu roads, %zu work places, %zu events, %d passers-by | frame "
                "(processor) mean %5.2f ms, slowest %5.2f ms | a route from every work place %5.2f ms\n",
                kind.c_str(), bytes, read ? "read" : "REFUSED", readMs, readCpuMs, before / 1024.0,
                StatusKb("VmHWM:") / 1024.0, level->grid.GetObjects().size(), level->grid.GetRoads().size(),
                level->workPlaces.size(), level->timedEvents.size(), cMoveController::GetCount(level),
                total / frames, slowest, routeMs);
    std::fflush(stdout);
    return read ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "all";
    if (which == "bounds") {
        // A process for each, so that each peak is that case's with the game around it, and no other's.
        int failed = 0;
        for (const char* kind : {"empty", "events", "attribute", "work", "cells", "toplevel"})
            failed += std::system((std::string("\"") + argv[0] + "\" bound " + kind).c_str()) != 0;
        return failed;
    }
    if (which == "bound") {
        const std::string kind = argc > 2 ? argv[2] : "empty";
        return bundled_game::Run("zt_level_document", [&] { return MeasureBound(kind) == 0; });
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int side = argc > 3 ? std::atoi(argv[3]) : 0;
    return bundled_game::Run("zt_level_document", [&] {
        if (which != "all") {
            Measure(Make(which, count, side));
            return true;
        }
        for (int n : {10000, 40000, 100000})
            Measure(Make("events", n, 0));
        Measure(Make("merged", 100000, 0));
        for (int n : {250, 1000, 2000})
            Measure(Make("roads", n, 512));
        Measure(Make("typed", 20000, 512));
        for (int n : {1000, 10000})
            Measure(Make("outside", n, 0));
        for (int n : {1000, 10000})
            Measure(Make("income", n, 0));
        Measure(Make("drowns", 300, 0));
        Measure(Make("sales", 300, 0));
        Measure(Make("limit", 0, 0));
        return true;
    });
}
