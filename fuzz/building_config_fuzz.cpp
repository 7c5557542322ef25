// The building configuration: any document is read into the catalogue without a crash, every type has a
// footprint of at least one cell and no more than the catalogue allows, and a second read of the same
// document keeps every record where it was.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "game/building_manager.h"
#include "platform/platform.h"
#include "source/resource/resource_manager.h"
#include "source/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::SetBackendForTests(platform::eBackend::Headless);
        cResourceManager::Instance();
        return true;
    }();
    (void)ready;
    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    cBuildingManager* catalogue = cBuildingManager::Instance();
    catalogue->types.clear();
    catalogue->researches.clear();
    catalogue->cellValues.clear();
    catalogue->LoadConfig(document.GetRoot());
    std::map<std::string, const cBuildingType*> first;
    for (const auto& entry : catalogue->types) {
        const cBuildingType& type = entry.second;
        fuzz::Check(type.width >= 1 && type.height >= 1, "a footprint has cells");
        fuzz::Check(type.width <= cBuildingManager::kMaxFootprint &&
                        type.height <= cBuildingManager::kMaxFootprint,
                    "a footprint fits a grid");
        fuzz::Check(type.padType >= 0 && type.padType <= 3, "a pad type is one of four");
        first[entry.first] = &type;
    }
    for (const auto& entry : catalogue->researches)
        fuzz::Check(entry.second.buildings.size() <= 10, "a research names ten buildings at most");
    catalogue->LoadConfig(document.GetRoot());
    for (const auto& entry : first)
        fuzz::Check(catalogue->FindType(entry.first) == entry.second, "a reload keeps the records");
    catalogue->MakeTypeAvailable(std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40));
    return 0;
}
