// Building a scene description of 5000 objects, per object: from its packed form (an archive entry's bytes
// read into records and the path index) and from its XML form (the declaration parsed and read into the
// same records and index), and, as the XML path's baseline, parsing the same document alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio_reporter.h"
#include "platform/platform.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

constexpr int kPanels = 100;
constexpr int kItemsPerPanel = 49;
constexpr int kObjects = kPanels * (1 + kItemsPerPanel);

// 100 panels of 49 items, as interface screens are written: placed, named, with a model or text, some
// with motion clips and animation speeds.
std::string SceneXml() {
    std::string xml = "<resource name=\"bench\" type=\"scene_resource\">\n";
    for (int p = 0; p < kPanels; ++p) {
        xml += "  <object name=\"panel" + std::to_string(p) + "\" local=\"1 0 0 0 1 0 0 0 1 " +
               std::to_string(p * 10) + " 0 0\" motion=\"Slide\" sort=\"" + std::to_string(p % 8) + "\">\n";
        xml += "    <add_motion name=\"appear\" first=\"0\" last=\"30\" length=\"0.5\"/>\n";
        xml += "    <add_motion name=\"disappear\" first=\"30\" last=\"60\" length=\"0.5\"/>\n";
        for (int i = 0; i < kItemsPerPanel; ++i) {
            const std::string n = std::to_string(i);
            if (i % 3 == 0)
                xml += "    <button name=\"button" + n + "\" model=\"button_" + n +
                       "\" local=\"1 0 0 0 1 0 0 0 1 0 " + n + ".5 -1\" color=\"1 0.5 0.5 1\">"
                       "<animation name=\"press\" speed=\"0.25\"/></button>\n";
            else if (i % 3 == 1)
                xml += "    <text name=\"label" + n + "\" local=\"0.5 0 0 0 0.5 0 0 0 1 12 " + n +
                       " 0\" text=\"menu\\main\\item" + n + "\" font=\"3\" align=\"center\"/>\n";
            else
                xml += "    <geometry name=\"icon" + n + "\" model=\"icon_" + n +
                       "\" visible=\"false\" shader_req=\"must_be\"/>\n";
        }
        xml += "  </object>\n";
    }
    xml += "</resource>\n";
    return xml;
}

struct sInputs {
    std::string xml;
    std::string packed;
};

const sInputs& Inputs() {
    static const sInputs inputs = [] {
        platform::SetBackendForTests(platform::eBackend::Headless);
        cGameObjectManager::Instance();
        sInputs made;
        made.xml = SceneXml();
        cMemoryStream text;
        text.Write(made.xml.data(), static_cast<uint32_t>(made.xml.size()));
        cXmlDocument document;
        document.Load(text);
        cSceneResource scene("bench", cResourceFile());
        scene.ReadXml(&document.GetRoot());
        cMemoryStream packed;
        scene.Save(packed);
        made.packed.assign(packed.GetBuffer(), packed.GetSize());
        return made;
    }();
    return inputs;
}

cSharedPtr<cStream> MemoryOf(const std::string& bytes) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return cSharedPtr<cStream>(stream);
}

void PerObject(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An archive entry: its bytes are read into memory, then into the records and the path index.
void BM_ScenePacked(benchmark::State& state) {
    cSharedPtr<cStream> entry = MemoryOf(Inputs().packed);
    for (auto _ : state) {
        cSceneResource scene("bench", cResourceFile(entry, ""));
        if (!scene.Load())
            state.SkipWithError("the packed scene did not load");
        benchmark::DoNotOptimize(scene.GetRoot());
    }
    PerObject(state);
}
BENCHMARK(BM_ScenePacked)->Unit(benchmark::kMillisecond);

// Parses the XML form each iteration and hands the document to then.
template <class F> void ParseEach(benchmark::State& state, const F& then) {
    cMemoryStream text;
    const std::string& xml = Inputs().xml;
    text.Write(xml.data(), static_cast<uint32_t>(xml.size()));
    for (auto _ : state) {
        text.Seek(0, kStreamBegin);
        cXmlDocument document;
        document.Load(text);
        then(document);
    }
    PerObject(state);
}

// A declaration: the document is parsed, then read into the records and the path index.
void BM_SceneXml(benchmark::State& state) {
    ParseEach(state, [](cXmlDocument& document) {
        cSceneResource scene("bench", cResourceFile());
        scene.ReadXml(&document.GetRoot());
        benchmark::DoNotOptimize(scene.GetRoot());
    });
}
BENCHMARK(BM_SceneXml)->Unit(benchmark::kMillisecond);

// The baseline of the XML path: the same document parsed, and nothing more.
void BM_XmlParseOnly(benchmark::State& state) {
    ParseEach(state, [](cXmlDocument& document) { benchmark::DoNotOptimize(document.GetRoot().GetFirstChild()); });
}
BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Inputs();
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ScenePacked", "BM_SceneXml", "packed / XML (goal <= 0.5)");
    reporter.PrintRatio("BM_SceneXml", "BM_XmlParseOnly", "XML path / parsing alone (goal <= 3)");
    benchmark::Shutdown();
    SingletoneBase::DestroyAll();
    return 0;
}
