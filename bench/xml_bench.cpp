// Parsing a 1 MiB scene-like document: the engine's reader against expat building the same tree
// from the same bytes. Prints the time ratio after both have run.

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

const std::string& Document() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene name=\"main_menu\">\n";
        for (int i = 0; t.size() < (1u << 20); ++i) {
            t += "\t<object type=\"button\" name=\"button_" + std::to_string(i) +
                 "\" position=\"1.5 -2 0\" scale=\"1 1 1\" visible=\"true\" model=\"ui/button_big\">\n"
                 "\t\t<motion name=\"appear\" duration=\"0.25\" curve=\"&quot;smooth&quot;\"/>\n"
                 "\t\t<text font=\"menu\">Start &amp; play</text>\n"
                 "\t</object>\n";
        }
        t += "</scene>";
        return t;
    }();
    return text;
}

void BM_EngineReader(benchmark::State& state) {
    const std::string& text = Document();
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    for (auto _ : state) {
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        bool ok = document.LoadFromStream(stream);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("engine reader failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

struct sExpatTree {
    cXmlNode root;
    cXmlNode* current = nullptr;
    bool top = true;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    cXmlNode* node;
    if (tree->top) {
        tree->top = false;
        node = &tree->root;
        node->name = name;
    } else {
        node = tree->current->AddChild(name);
    }
    for (int i = 0; attributes[i]; i += 2)
        node->AddAttribute(attributes[i])->value = attributes[i + 1];
    tree->current = node;
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    if (tree->current)
        tree->current = tree->current->GetParent();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    if (tree->current)
        tree->current->value.append(text, static_cast<size_t>(length));
}

void BM_Expat(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        sExpatTree tree;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &tree);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("expat failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_EngineReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_EngineReader", "BM_Expat", "engine reader / expat time ratio");
    benchmark::Shutdown();
    return 0;
}
