// Parsing a 1 MiB scene-like document: the engine's reader against expat building the same tree from the
// same bytes (an element's value is the text right after its opening tag, trimmed, as the reader keeps
// it). Both trees are compared before timing. Prints the time ratio after both have run.

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"
#include "fuzz/xml_tree.h"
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
    // The text after the current element's opening tag, until the next tag.
    cXmlNode* capturing = nullptr;
    std::string text;
};

void TakeText(sExpatTree* tree) {
    if (!tree->capturing)
        return;
    const std::string& t = tree->text;
    size_t begin = 0, end = t.size();
    while (begin < end && static_cast<unsigned char>(t[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(t[end - 1]) <= 0x20)
        --end;
    tree->capturing->value.assign(t, begin, end - begin);
    tree->capturing = nullptr;
    tree->text.clear();
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    TakeText(tree);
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
    tree->capturing = node;
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    TakeText(tree);
    if (tree->current)
        tree->current = tree->current->GetParent();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    sExpatTree* tree = static_cast<sExpatTree*>(data);
    if (tree->capturing)
        tree->text.append(text, static_cast<size_t>(length));
}

bool ExpatParse(const std::string& text, sExpatTree& tree) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &tree);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

bool SameTrees() {
    const std::string& text = Document();
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    stream.Seek(0, kStreamBegin);
    cXmlDocument document;
    sExpatTree tree;
    return document.LoadFromStream(stream) && ExpatParse(text, tree) && fuzz::SameTree(&document.GetRoot(), &tree.root);
}

void BM_Expat(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        sExpatTree tree;
        const bool ok = ExpatParse(text, tree);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("expat failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_EngineReader)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!SameTrees()) {
        std::fprintf(stderr, "the engine reader and expat build different trees\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_EngineReader", "BM_Expat", "engine reader / expat building the same tree");
    });
}
