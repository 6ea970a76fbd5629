// The cost of a frame that arrives in many blocks. A stream whose first picture is 4 MiB is fed whole and in
// blocks of 1400 bytes, a network packet's payload. The rates of the two stay within a small factor of each
// other only if no parser copies or searches the growing frame again for each block.
#include <benchmark/benchmark.h>

#include "support/clips.h"
#include "support/host.h"
#include "support/writers/kvav.h"
#include "support/writers/mpeg2.h"
#include "support/writers/raw.h"
#include "support/writers/riff.h"
#include "support/writers/star.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kLargeFrame = 4 << 20;
constexpr size_t kPacketSize = 1400;

// Filler holds no start code, so the picture stays one picture however a parser looks for its end.
Clip WithLargeKeyFrame(Clip clip)
{
    Bytes& first = clip.front().bytes;
    const Bytes filler = Filler(kLargeFrame);
    first.insert(first.end(), filler.begin(), filler.end());
    return clip;
}

// The type is given, as a host that knows its source does: a detector that has not decided yet keeps only the
// first mebibyte of its input.
struct Case {
    const char* name;
    int32_t streamType;
    Sample (*make)();
};

const Case kCases[] = {
    {"Kvav", TZ_STREAM_KVAV, [] { return WriteKvav(WithLargeKeyFrame(H264Clip())); }},
    {"RawH264", TZ_STREAM_H264, [] { return WriteRawNal(WithLargeKeyFrame(H264Clip())); }},
    {"RawMpeg4", TZ_STREAM_MPEG4, [] { return WriteRawMpeg4(WithLargeKeyFrame(Mpeg4Clip())); }},
    {"Ps", TZ_STREAM_PS, [] { return WritePs(WithLargeKeyFrame(H264Clip())); }},
    {"Kvps", TZ_STREAM_KVPS, [] { return WriteKvps(WithLargeKeyFrame(H264Clip())); }},
    {"Ts", TZ_STREAM_TS, [] { return WriteTs(WithLargeKeyFrame(H264Clip())); }},
    {"Avi", TZ_STREAM_AVI, [] { return WriteAvi(WithLargeKeyFrame(H264Clip()), "H264"); }},
    {"Star", TZ_STREAM_STAR, [] { return WriteStar(WithLargeKeyFrame(H264Clip())); }},
};

void Feed(benchmark::State& state, const Case& format, size_t blockSize)
{
    const Sample sample = format.make();
    size_t frames = 0;
    for (auto _ : state) {
        StreamHost host(format.streamType);
        frames = host.Feed(sample.bytes, blockSize).size();
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.bytes.size()));
    state.counters["frames"] = static_cast<double>(frames);
}

const bool kRegistered = [] {
    for (const Case& format : kCases) {
        benchmark::RegisterBenchmark((std::string(format.name) + "/whole").c_str(), Feed, format, kWhole)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(format.name) + "/packets").c_str(), Feed, format,
                                     kPacketSize)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace Korvane::Tessaro::Test

BENCHMARK_MAIN();
