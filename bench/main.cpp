// Runs the timed works and prints the rates as a table, then the growth measurements.
//
//   tessaro_bench --inputs=FOLDER [Google Benchmark's flags]
//
// Each figure is the median of the repetitions that the flags ask for (--benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "growth.h"
#include "inputs.h"
#include "works.h"

namespace Korvane::Tessaro::Bench {
namespace {

// Shows the runs as the console does, and keeps the median rate of each benchmark in MB/s.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With several repetitions the library adds aggregate rows, and the median row is the
            // one kept. Without repetitions there are no aggregates, so the single run stands for
            // itself. For --benchmark_repetitions=5, the five iteration rows are passed over and
            // the median is stored.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const auto rate = run.counters.find("bytes_per_second");
            if ((median || single) && !run.error_occurred && rate != run.counters.end()) {
                // The key is the registered name without suffixes such as "/real_time", so
                // "ours/Ts/64KiB" is found again by the tables. Only a thread count is added, as
                // in "/threads:4". A rate of 2.5e9 bytes per second is stored as 2500.
                rates[run.run_name.function_name + ThreadsSuffix(run)] = rate->second.value / 1e6;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> rates;

private:
    static std::string ThreadsSuffix(const Run& run)
    {
        return run.run_name.threads.empty() ? "" : "/" + run.run_name.threads;
    }
};

std::string Rate(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string Ratio(double value)
{
    char text[32];
    // Small ratios get a third decimal, since the targets go down to 1/80: 0.0123 prints as 0.012,
    // where two decimals would leave 0.01.
    std::snprintf(text, sizeof text, value < 0.1 ? "%.3f" : "%.2f", value);
    return text;
}

void PrintThroughput(const std::map<std::string, double>& rates)
{
    // A rate of 0 stands for a benchmark that did not run, for instance because a filter left it
    // out. The tests against 0 below rely on this.
    const auto find = [&](const std::string& name) {
        const auto found = rates.find(name);
        return found == rates.end() ? 0.0 : found->second;
    };
    std::printf(
        "\n| work | block | ours, MB/s | libavformat, MB/s | ours / libavformat | ours / memcpy | target | "
        "met? |\n|---|---|---|---|---|---|---|---|\n");
    for (const Work& work : Works()) {
        // The names must match those that RegisterThroughput gives: an index pass runs over a file
        // and is set against libavformat in 64 KiB blocks, while other works are paired block size
        // by block size.
        const std::vector<std::pair<std::string, std::string>> blocks =
            work.indexPass
                ? std::vector<std::pair<std::string, std::string>>{{"file", "64KiB"}}
                : std::vector<std::pair<std::string, std::string>>{{"64KiB", "64KiB"}, {"1400B", "1400B"}};
        for (const auto& [ourBlock, theirBlock] : blocks) {
            const double ours = find("ours/" + std::string(work.name) + "/" + ourBlock);
            if (ours == 0) {
                continue;  // not run
            }
            const double libav = work.libav ? find("libav/" + std::string(work.name) + "/" + theirBlock) : 0;
            const double memcpy = find("memcpy/" + theirBlock);
            const double ourTs = find("ours/Ts/" + theirBlock);
            // The rate that the target's factor multiplies. For a target in MB/s it is 1, so the
            // factor is itself the rate to reach. With libavformat at 400 and a factor of 3, 1300
            // is a "yes" because it is at least 1200. If the rate compared with is missing, the
            // verdict is "?".
            const double against = work.target.against == Target::kLibav    ? libav
                                   : work.target.against == Target::kMemcpy ? memcpy
                                   : work.target.against == Target::kOurTs  ? ourTs
                                                                            : 1;
            const std::string block = work.indexPass        ? "file (libavformat: 64 KiB)"
                                      : ourBlock == "64KiB" ? "64 KiB"
                                                            : "1400 bytes";
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", work.title, block.c_str(),
                        Rate(ours).c_str(), libav > 0 ? Rate(libav).c_str() : "–",
                        libav > 0 ? Ratio(ours / libav).c_str() : "–",
                        memcpy > 0 ? Ratio(ours / memcpy).c_str() : "–", work.target.text,
                        against == 0                           ? "?"
                        : ours >= work.target.factor * against ? "yes"
                                                               : "no");
        }
    }
    for (const char* block : {"64KiB", "1400B"}) {
        if (const double memcpy = find(std::string("memcpy/") + block); memcpy > 0) {
            std::printf("\nmemcpy of the same bytes in blocks of %s: %s MB/s", block, Rate(memcpy).c_str());
        }
    }
    std::printf("\n");
}

}  // namespace
}  // namespace Korvane::Tessaro::Bench

int main(int argc, char** argv)
{
    using namespace Korvane::Tessaro::Bench;
    bool memory = true;
    int kept = 1;
    // Takes out the program's own flags, which Google Benchmark would report as unrecognized, and
    // closes the gaps. `kept` starts at 1 to keep the program name and never passes `n`, so no
    // unread argument is overwritten. Of "--inputs=in --no-memory --benchmark_repetitions=5" the
    // last moves to place 1 and argc becomes 2.
    for (int n = 1; n < argc; ++n) {
        if (std::strncmp(argv[n], "--inputs=", 9) == 0) {
            SetInputFolder(argv[n] + 9);
        } else if (std::strcmp(argv[n], "--no-memory") == 0) {
            memory = false;
        } else {
            argv[kept++] = argv[n];
        }
    }
    argc = kept;
    RegisterThroughput();
    RegisterGrowth();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    Reporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintThroughput(reporter.rates);
        PrintFrameSizeGrowth(reporter.rates);
        PrintThreadScaling(reporter.rates);
        if (memory) {
            MeasureMemory();
        }
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    // Repeated here because the first report of each, made when its input was loaded, lies far
    // above the tables. The exit status is 1 for a difference or an exception, and 2 for an
    // unknown flag.
    for (const std::string& difference : Disagreements()) {
        std::cerr << "FRAMES DIFFER: " << difference << "\n";
    }
    return Disagreements().empty() ? 0 : 1;
}
