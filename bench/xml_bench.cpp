// Parsing a 1 MiB scene-like document: the engine's reader against expat building the same tree from the
// same bytes (an element's value is its text before its first child, trimmed, as the reader keeps it). Both
// trees are compared before timing. Prints the time ratio after both have run.
// Then 20,000 names of one element, as top-level elements the reader merges and as one tag's attributes:
// names crafted so that std::hash sends them all to the first slots of every table up to 65,536 slots,
// against ordinary names of the same length; the goal is a ratio of at most 2.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "fuzz/xml_tree.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/colliding_names.h"
#include "tests/support/expat_tree.h"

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

// The engine's reader on the text, a document each iteration.
void ReadWithEngine(benchmark::State& state, const std::string& text) {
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

void BM_EngineReader(benchmark::State& state) {
    ReadWithEngine(state, Document());
}

bool SameTrees() {
    const std::string& text = Document();
    cMemoryStream stream;
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    stream.Seek(0, kStreamBegin);
    cXmlDocument document;
    test::sExpatTree tree;
    return document.LoadFromStream(stream) && test::ExpatParse(text, tree) &&
           fuzz::SameTree(&document.GetRoot(), &tree.root);
}

void BM_Expat(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        test::sExpatTree tree;
        const bool ok = test::ExpatParse(text, tree);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("expat failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

const size_t kNames = 20000;

const std::vector<std::string>& CraftedNames() {
    // 20,000 names fill a table of 65,536 slots: each falls in its first 64, as in every smaller one.
    static const std::vector<std::string> names = test::NamesCollidingInStdHash(kNames, 16, 64);
    return names;
}

const std::vector<std::string>& OrdinaryNames() {
    static const std::vector<std::string> names = test::OrdinaryNames(kNames);
    return names;
}

void BM_TopLevelCraftedNames(benchmark::State& state) {
    ReadWithEngine(state, test::TopLevelElementsNamed(CraftedNames()));
}
void BM_TopLevelOrdinaryNames(benchmark::State& state) {
    ReadWithEngine(state, test::TopLevelElementsNamed(OrdinaryNames()));
}
void BM_OneTagCraftedNames(benchmark::State& state) {
    ReadWithEngine(state, test::OneElementNamed(CraftedNames()));
}
void BM_OneTagOrdinaryNames(benchmark::State& state) {
    ReadWithEngine(state, test::OneElementNamed(OrdinaryNames()));
}

BENCHMARK(BM_EngineReader)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_TopLevelCraftedNames)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_TopLevelOrdinaryNames)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_OneTagCraftedNames)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_OneTagOrdinaryNames)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!SameTrees()) {
        std::fprintf(stderr, "the engine reader and expat build different trees\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_EngineReader", "BM_Expat", "engine reader / expat building the same tree");
        reporter.PrintRatio("BM_TopLevelCraftedNames", "BM_TopLevelOrdinaryNames",
                            "20,000 top-level elements, crafted names / ordinary names (goal: at most 2)");
        reporter.PrintRatio("BM_OneTagCraftedNames", "BM_OneTagOrdinaryNames",
                            "one tag of 20,000 attributes, crafted names / ordinary names (goal: at most 2)");
    });
}
