#pragma once
// Keeps each benchmark's time (the median when it repeats: the machine may be busy with other work) so that
// a benchmark can close its run with the ratio of ours against its baseline. The ratio is of wall-clock
// times; the ratio of the process's CPU times follows in brackets, which a busy machine disturbs less
// (it leaves out the time spent waiting for a core). A pair of short benchmarks whose medians still move
// with the machine's load can ask for the fastest of many short repetitions instead (FastestOf): the run
// least disturbed by other work, taken the same way on both sides.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class cRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                // The fastest repetition, where the benchmark asked for it, wins over the median.
                const bool fastest = run.aggregate_name == kFastest;
                if (fastest || (run.aggregate_name == "median" && !m_fastest.count(name))) {
                    m_times[name] = run.GetAdjustedRealTime();
                    m_cpuTimes[name] = run.GetAdjustedCPUTime();
                    m_medians.insert(name);
                    if (fastest)
                        m_fastest.insert(name);
                }
            } else if (run.iterations > 0 && !m_medians.count(name)) {
                m_times[name] = run.GetAdjustedRealTime();
                m_cpuTimes[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The name of the aggregate of the fastest repetition.
    static constexpr const char* kFastest = "fastest";

    // The time a benchmark took (its fastest or median repetition when it repeated); false when it did not
    // run.
    bool GetTime(const std::string& name, double& time) const {
        auto found = m_times.find(name);
        if (found == m_times.end())
            return false;
        time = found->second;
        return true;
    }

    // Prints "<label>: <ours / baseline> (cpu <ours / baseline>)" when both ran; false otherwise.
    bool PrintRatio(const std::string& ours, const std::string& baseline, const char* label) const {
        auto a = m_times.find(ours);
        auto b = m_times.find(baseline);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0)
            return false;
        std::printf("%s: %.2f", label, a->second / b->second);
        const double cpuBaseline = m_cpuTimes.at(baseline);
        if (cpuBaseline > 0)
            std::printf(" (cpu %.2f)", m_cpuTimes.at(ours) / cpuBaseline);
        std::printf("\n");
        return true;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpuTimes;
    std::set<std::string> m_medians;
    std::set<std::string> m_fastest;
};

// The fastest repetition as a statistic of a repeated benchmark, for both sides of a pair:
// `->ComputeStatistics(cRatioReporter::kFastest, FastestOf)`. The reporter and bench/alternate.sh then
// compare it in place of the median; wall-clock and CPU times each take their own fastest repetition.
inline double FastestOf(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Runs every registered benchmark with the repetitions interleaved in random order, so that neither side of
// a pair always runs first, then lets report print the ratios.
template <typename F> int RunInterleaved(int argc, char** argv, F report) {
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, &interleave[0]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}

// One side of a pair measured at several sizes: its name and its function, called with the size.
struct sSizedBenchmark {
    const char* name;
    void (*function)(benchmark::State&, int);
};

// Registers both sides once a size, as "<name>/<size>" in microseconds with the repetitions given, runs
// them interleaved and prints each size's ratio under the label, whose %d is the size.
inline int RunSizedPairs(int argc, char** argv, const std::vector<int>& sizes, sSizedBenchmark ours,
                         sSizedBenchmark baseline, int repetitions, const char* label) {
    for (int n : sizes)
        for (const sSizedBenchmark& side : {ours, baseline})
            benchmark::RegisterBenchmark((std::string(side.name) + "/" + std::to_string(n)).c_str(), side.function, n)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(repetitions)
                ->DisplayAggregatesOnly(true);
    return RunInterleaved(argc, argv, [&](const cRatioReporter& reporter) {
        for (int n : sizes) {
            char text[256];
            std::snprintf(text, sizeof text, label, n);
            const std::string size = "/" + std::to_string(n);
            reporter.PrintRatio(ours.name + size, baseline.name + size, text);
        }
    });
}
