// The game's configuration: any document is read for its texts, fonts and cursors without a crash, and a
// hotspot is set only for a cursor declared before it, and only to finite numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "game/game.h"
#include "platform/platform.h"
#include "source/resource/resource_manager.h"
#include "source/scene/cursors.h"
#include "source/text_manager.h"
#include "source/xml.h"

namespace {

class cCheckedCursors : public cCursors {
public:
    void AddCursor(const std::string& name, const std::string&) override { declared.insert(name); }
    void SetHotspot(const std::string& name, float x, float y, float z) override {
        fuzz::Check(declared.count(name) == 1, "a hotspot belongs to a declared cursor");
        fuzz::Check(std::isfinite(x) && std::isfinite(y) && std::isfinite(z), "a hotspot is finite");
    }
    void Update(float) override {}
    void Draw() override {}
    std::set<std::string> declared;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::SetBackendForTests(platform::eBackend::Headless);
        cResourceManager::Instance();
        cTextManager::Instance();
        return true;
    }();
    (void)ready;
    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    cCheckedCursors cursors;
    cCursors::SetCurrent(&cursors);
    cGame::ApplyConfig(document.GetRoot());
    return 0;
}
