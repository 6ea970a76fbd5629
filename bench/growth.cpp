/*
 * Times parsing and counts heap over generated streams while frame size, thread count and block
 * size vary, and prints the results in tables. RegisterGrowth only registers the timed runs; the
 * two Print functions later find the rates by name in the map they are given. MeasureMemory does
 * not depend on those runs: it turns heap counting on around its own measurements, which work with
 * differences of the live and peak counts. The streams come from a table of formats, each with a
 * writer function.
 */
#include "growth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "heap.h"
#include "index.h"
#include "inputs.h"
#include "ours.h"
#include "support/writers/flv.h"
#include "support/writers/hikps.h"
#include "support/writers/kvav.h"
#include "support/writers/makers.h"
#include "support/writers/mpeg2.h"
#include "support/writers/raw.h"
#include "support/writers/riff.h"
#include "support/writers/star.h"
#include "works.h"

namespace Korvane::Tessaro::Bench {
namespace {

using Test::Picture;
using Test::Sample;

constexpr size_t kSmallFrame = 40'000;
constexpr size_t kLargeFrame = 4 << 20;
constexpr size_t kStreamSize = 32 << 20;

// The small clip's pictures over and over, each grown to `frameSize` with filler, which holds no start code,
// so that it stays one picture however a parser looks for its end; about kStreamSize bytes in all.
Clip Grown(const Clip& clip, size_t frameSize)
{
    Clip grown;
    // The loop reckons with nominal sizes: 4 MiB frames give 8 pictures, frames of 40000 bytes
    // give 839.
    for (size_t n = 0; grown.size() * frameSize < kStreamSize; ++n) {
        Picture picture = clip[n % clip.size()];
        // A picture already past the frame size gets no filler; the minimum keeps the unsigned
        // difference from wrapping.
        const Bytes filler =
            Test::Filler(frameSize - std::min(frameSize, picture.bytes.size()), static_cast<uint32_t>(n));
        picture.bytes.insert(picture.bytes.end(), filler.begin(), filler.end());
        grown.push_back(std::move(picture));
    }
    return grown;
}

// One row for each stream type under test. The address of a row is the key of the stream caches
// below, so code must pass on references or pointers to the table and not copies.
struct Format {
    const char* name;
    int32_t streamType;
    Sample (*write)(const Clip&);
    bool mpeg4 = false;  // takes MPEG-4 Visual in place of H.264
};

// The first row has a second use: MeasureQueue feeds its stream as TZ_STREAM_KVAV and
// ThreadsCopying copies its bytes, so KVAV has to stay first.
const Format kFormats[] = {
    {"Kvav", TZ_STREAM_KVAV, [](const Clip& clip) { return Test::WriteKvav(clip, false); }},
    {"RawH264", TZ_STREAM_H264, Test::WriteRawNal},
    {"RawMpeg4", TZ_STREAM_MPEG4, Test::WriteRawMpeg4, true},
    {"Ts", TZ_STREAM_TS, [](const Clip& clip) { return Test::WriteTs(clip); }},
    {"Ps", TZ_STREAM_PS, [](const Clip& clip) { return Test::WritePs(clip); }},
    {"Kvps", TZ_STREAM_KVPS, [](const Clip& clip) { return Test::WriteKvps(clip); }},
    {"HikPs", TZ_STREAM_HIK_PS, [](const Clip& clip) { return Test::WriteHikPs(clip); }},
    {"Flv", TZ_STREAM_FLV, Test::WriteFlv},
    {"Avi", TZ_STREAM_AVI, [](const Clip& clip) { return Test::WriteAvi(clip, "H264"); }},
    {"Star", TZ_STREAM_STAR, [](const Clip& clip) { return Test::WriteStar(clip); }},
    {"Dvr", TZ_STREAM_DVR, Test::WriteDvr},
    {"HuangHe", TZ_STREAM_HUANGHE, Test::WriteHuangHe},
    {"Lvff", TZ_STREAM_LVFF, Test::WriteLvff},
    {"Sanli", TZ_STREAM_SANLI, Test::WriteSanli},
    {"Pu8000", TZ_STREAM_PU8000, Test::WritePu8000},
    {"Tdwy", TZ_STREAM_TDWY, Test::WriteTdwy},
    {"HengYi", TZ_STREAM_HENGYI, Test::WriteHengYi},
    {"LangChi", TZ_STREAM_LANGCHI, Test::WriteLangChi},
    {"Zwsj", TZ_STREAM_ZWSJ, Test::WriteZwsj},
    {"Mdvrx", TZ_STREAM_MDVRX, Test::WriteMdvrx},
    {"Dali", TZ_STREAM_DALI, Test::WriteDaliH264},
    {"H3c", TZ_STREAM_H3C, Test::WriteH3c},
    {"Ifv", TZ_STREAM_IFV, Test::WriteIfvStream},
};

Sample Write(const Format& format, size_t frameSize)
{
    return format.write(Grown(format.mpeg4 ? Test::Mpeg4Clip() : Test::H264Clip(), frameSize));
}

// One format's stream at one frame size, written when first asked for; one at a time, since they are large.
const Sample& Stream(const Format& format, size_t frameSize)
{
    // No lock guards this cache, as the runs that use it are registered without threads. Another
    // format or size replaces the stream, so a reference from an earlier call must not be kept.
    static std::pair<const Format*, size_t> key;
    static std::unique_ptr<Sample> written;
    if (!written || key != std::pair(&format, frameSize)) {
        // The old stream is freed before the new one is written, so that the two are never held
        // together.
        written.reset();
        written = std::make_unique<Sample>(Write(format, frameSize));
        key = {&format, frameSize};
    }
    return *written;
}

void FrameSize(benchmark::State& state, const Format* format, size_t frameSize)
{
    const Sample& sample = Stream(*format, frameSize);
    size_t frames = 0;
    for (auto _ : state) {
        frames = Parse(sample.bytes, kPacketBlock, {format->streamType});
        benchmark::DoNotOptimize(frames);
    }
    // One picture may be missing, since a format may hold back the last one. With 839 pictures,
    // 838 frames pass and 837 mark the run as failed.
    if (frames + 1 < sample.video.size()) {
        state.SkipWithError(
            ("only " + std::to_string(frames) + " of " + std::to_string(sample.video.size()) + " pictures")
                .c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.bytes.size()));
    state.counters["frames"] = static_cast<double>(frames);
}

// The name must be in the table, since the row that the search finds is dereferenced as it is.
const Format& FormatNamed(std::string_view name)
{
    return *std::find_if(std::begin(kFormats), std::end(kFormats),
                         [&](const Format& format) { return format.name == name; });
}

// The stream of 40 KB frames that the threads share, written by the first of them.
const Sample& SharedStream(const Format& format)
{
    // The elements of a map stay where they are when others are added, so a reference handed out
    // remains valid after the lock is released.
    static std::map<const Format*, Sample> written;
    static std::mutex mutex;
    // Held while the stream is written, so that threads which ask meanwhile wait for it and do not
    // write it again.
    const std::lock_guard lock(mutex);
    auto found = written.find(&format);
    if (found == written.end()) {
        found = written.emplace(&format, Write(format, kSmallFrame)).first;
    }
    return found->second;
}

// Each thread parses the same bytes with a handle of its own.
void Threads(benchmark::State& state, const Format* format)
{
    const Sample& sample = SharedStream(*format);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Parse(sample.bytes, kLargeBlock, {format->streamType}));
    }
    // Each thread reports its own bytes and the benchmark library adds them up, so the rate is
    // that of all threads together.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.bytes.size()));
}

// What the machine's memory allows: each thread copies the same bytes into a buffer of its own.
void ThreadsCopying(benchmark::State& state)
{
    const Bytes& bytes = SharedStream(kFormats[0]).bytes;
    // Allocated before the loop, so that only the copying is timed.
    Bytes copy(bytes.size());
    for (auto _ : state) {
        for (size_t offset = 0; offset < bytes.size(); offset += kLargeBlock) {
            std::memcpy(copy.data() + offset, bytes.data() + offset,
                        std::min(kLargeBlock, bytes.size() - offset));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Each name but memcpy must be the name of a row in kFormats; memcpy selects ThreadsCopying, the
// yardstick for the others.
constexpr const char* kThreadFormats[] = {"Kvav", "Ts", "RawH264", "memcpy"};
constexpr int kMostThreads = 8;

// ---- Memory ----

// The heap of 1000 handles, each fed the first bytes of a stream in blocks of 1400 bytes in turn; and the
// most that one handle holds over a whole stream.
constexpr size_t kHandles = 1000;
constexpr size_t kHandleStream = 1 << 20;

struct HandleMemory {
    double perHandle = 0;  // of 1000 handles
    ptrdiff_t single = 0;  // of one over the whole stream of 40 KB frames
    ptrdiff_t large = 0;   // of one over the stream of 4 MiB frames
};

// Takes out the queued records and drops them, so that they do not pile up over the blocks and
// raise the peak.
void DrainAll(int32_t handle)
{
    TZ_FRAME_INFO frame;
    while (TZ_GetOneFrame(handle, &frame) == TZ_SUCCESS) {
    }
}

// Returns how far the heap rose above its level at the start. The stream's own bytes are allocated
// before that level is read, so they do not count; the handle is created after it, so it does.
ptrdiff_t PeakOfOne(const Format& format, std::span<const uint8_t> bytes)
{
    ResetPeakHeap();
    const ptrdiff_t before = LiveHeap();
    const int32_t handle = TZ_CreateTessaroEx(format.streamType, 0);
    for (size_t offset = 0; offset < bytes.size(); offset += kPacketBlock) {
        TZ_ParseData(handle, bytes.data() + offset,
                     static_cast<uint32_t>(std::min(kPacketBlock, bytes.size() - offset)));
        DrainAll(handle);
    }
    const ptrdiff_t peak = PeakHeap() - before;
    TZ_Destroy(handle);
    return peak;
}

HandleMemory MeasureHandles(const Format& format)
{
    HandleMemory memory;
    {
        // The inner scope frees this stream before the one of 4 MiB frames is written.
        const Sample sample = Write(format, kSmallFrame);
        const std::span<const uint8_t> start(sample.bytes.data(),
                                             std::min(kHandleStream, sample.bytes.size()));
        ResetPeakHeap();
        const ptrdiff_t before = LiveHeap();
        std::vector<int32_t> handles;
        for (size_t n = 0; n < kHandles; ++n) {
            handles.push_back(TZ_CreateTessaroEx(format.streamType, 0));
        }
        for (size_t offset = 0; offset < start.size(); offset += kPacketBlock) {
            // Each block goes to every handle before the next block is fed, so the handles hold
            // their partial frames at the same time and the peak shows the sum.
            for (const int32_t handle : handles) {
                TZ_ParseData(handle, start.data() + offset,
                             static_cast<uint32_t>(std::min(kPacketBlock, start.size() - offset)));
                DrainAll(handle);
            }
        }
        // The vector of handles is in this figure too, at a few bytes for each.
        memory.perHandle = static_cast<double>(PeakHeap() - before) / kHandles;
        for (const int32_t handle : handles) {
            TZ_Destroy(handle);
        }
        memory.single = PeakOfOne(format, sample.bytes);
    }
    // The temporary sample lives until the call has returned, which keeps the span valid.
    memory.large = PeakOfOne(format, Write(format, kLargeFrame).bytes);
    return memory;
}

// The heap of one handle that is fed large blocks, and the most records that one of them queues. Each record
// costs its own size beside the handle's buffers, so the bound grows with the records of a call.
struct QueueMemory {
    ptrdiff_t peak = 0;
    size_t records = 0;
};

// Works as PeakOfOne does, but with a block size of the caller's choice and a count of the records
// drained after each block. The largest count is returned beside the peak.
QueueMemory PeakOfOneBlock(int32_t streamType, std::span<const uint8_t> bytes, size_t blockSize)
{
    QueueMemory memory;
    ResetPeakHeap();
    const ptrdiff_t before = LiveHeap();
    const int32_t handle = TZ_CreateTessaroEx(streamType, 0);
    for (size_t offset = 0; offset < bytes.size(); offset += blockSize) {
        TZ_ParseData(handle, bytes.data() + offset,
                     static_cast<uint32_t>(std::min(blockSize, bytes.size() - offset)));
        size_t records = 0;
        for (TZ_FRAME_INFO frame; TZ_GetOneFrame(handle, &frame) == TZ_SUCCESS;) {
            ++records;
        }
        memory.records = std::max(memory.records, records);
    }
    memory.peak = PeakHeap() - before;
    TZ_Destroy(handle);
    return memory;
}

void MeasureQueue()
{
    std::printf(
        "\nHeap of one handle fed large blocks (target: at most 256 KiB + 4 x the largest frame + the size "
        "of a record and 1 %% more for each record that one block queues)\n\n| stream | block | records of a "
        "block | heap | "
        "target | met? "
        "|\n|---|---|---|---|---|---|\n");
    const auto row = [](const char* name, int32_t streamType, std::span<const uint8_t> bytes, size_t block,
                        size_t largestFrame) {
        const QueueMemory memory = PeakOfOneBlock(streamType, bytes, block);
        // The bound depends on the number of records queued, so it can be worked out only after
        // the run.
        const double target = (256 << 10) + 4.0 * static_cast<double>(largestFrame) +
                              1.01 * static_cast<double>(sizeof(TZ_FRAME_INFO) * memory.records);
        std::printf("| %s | %zu KiB | %zu | %.0f KiB | %.0f KiB | %s |\n", name, block >> 10, memory.records,
                    static_cast<double>(memory.peak) / 1024, target / 1024,
                    static_cast<double>(memory.peak) <= target ? "yes" : "no");
        std::fflush(stdout);
    };
    // Pictures of 5 bytes, each a whole frame: the most records that a block can hold.
    constexpr uint8_t kVop[] = {0x00, 0x00, 0x01, 0xB6, 0x10};
    Bytes vops;
    // Whole pictures are added until 16 MiB are reached: 3355444 of them make 16777220 bytes,
    // enough for the largest block taken below.
    while (vops.size() < (16u << 20)) {
        vops.insert(vops.end(), std::begin(kVop), std::end(kVop));
    }
    for (const size_t block : {size_t{64} << 10, size_t{1} << 20, size_t{16} << 20}) {
        // The span is as long as the block, so the handle gets it in one call. 64 KiB hold 13107
        // whole pictures and one byte of the next.
        row("MPEG-4, 5-byte pictures", TZ_STREAM_MPEG4, std::span(vops).first(block), block, sizeof kVop);
    }
    const Sample kvav = Write(kFormats[0], kSmallFrame);
    row("KVAV, 40 KB frames", TZ_STREAM_KVAV, kvav.bytes, size_t{16} << 20, kSmallFrame);
}

}  // namespace

void RegisterGrowth()
{
    for (const Format& format : kFormats) {
        for (const size_t frameSize : {kSmallFrame, kLargeFrame}) {
            // PrintFrameSizeGrowth builds names of this pattern to look up the rates, so a change
            // here must be made there too.
            benchmark::RegisterBenchmark(
                ("frames/" + std::string(format.name) + "/" + (frameSize == kSmallFrame ? "40KB" : "4MiB"))
                    .c_str(),
                FrameSize, &format, frameSize)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (const char* name : kThreadFormats) {
        const std::string title = "threads/" + std::string(name);
        auto* run = name == std::string_view("memcpy")
                        ? benchmark::RegisterBenchmark(title.c_str(), ThreadsCopying)
                        : benchmark::RegisterBenchmark(title.c_str(), Threads, &FormatNamed(name));
        // The range runs through 1, 2, 4 and 8 threads, the same steps that PrintThreadScaling
        // looks up. Wall time is what shows whether more threads get more done.
        run->Unit(benchmark::kMillisecond)->UseRealTime()->ThreadRange(1, kMostThreads);
    }
}

void PrintFrameSizeGrowth(const std::map<std::string, double>& rates)
{
    std::printf(
        "\nFrames of 4 MiB against frames of 40 KB, in blocks of 1400 bytes (target: at most twice the "
        "cost a byte)\n\n| format | 40 KB frames, MB/s | 4 MiB frames, MB/s | cost a byte, 4 MiB / 40 KB | "
        "met? |\n|---|---|---|---|---|\n");
    for (const Format& format : kFormats) {
        const auto small = rates.find("frames/" + std::string(format.name) + "/40KB");
        const auto large = rates.find("frames/" + std::string(format.name) + "/4MiB");
        // A run that is not in the map, because a filter left it out for instance, costs its
        // format the row.
        if (small == rates.end() || large == rates.end()) {
            continue;
        }
        // The cost of a byte is the inverse of the rate, so the small frames' rate is divided by
        // the large frames': 1000 MB/s against 400 gives 2.50, which misses the target.
        const double ratio = small->second / large->second;
        std::printf("| %s | %.0f | %.0f | %.2f | %s |\n", format.name, small->second, large->second, ratio,
                    ratio <= 2 ? "yes" : "no");
    }
}

void PrintThreadScaling(const std::map<std::string, double>& rates)
{
    std::printf(
        "\nSeparate handles on 1 to %d threads, blocks of 64 KiB: MB/s of all threads together, and the "
        "speed-up over one thread; memcpy, each thread into a buffer of its own, shows what the memory allows"
        "\n\n| format | threads | MB/s | speed-up |\n|---|---|---|---|\n",
        kMostThreads);
    for (const char* name : kThreadFormats) {
        // The run on one thread is the base of each speed-up; without it the format gets no rows.
        const auto one = rates.find("threads/" + std::string(name) + "/threads:1");
        for (int threads = 1; threads <= kMostThreads; threads *= 2) {
            const auto found =
                rates.find("threads/" + std::string(name) + "/threads:" + std::to_string(threads));
            if (found != rates.end() && one != rates.end()) {
                std::printf("| %s | %d | %.0f | %.2f |\n", name, threads, found->second,
                            found->second / one->second);
            }
        }
    }
}

void MeasureMemory()
{
    // The measurements below, MeasureQueue and MeasureIndex included, read totals that stand still
    // while counting is off.
    CountHeap(true);
    std::printf(
        "\nHeap of stream handles, blocks of 1400 bytes (target: at most 256 KiB + 4 x the largest frame)"
        "\n\n| format | each of %zu handles, first MiB | one handle, 32 MiB of 40 KB frames | target | one "
        "handle, 4 MiB frames | target | met? |\n|---|---|---|---|---|---|---|\n",
        kHandles);
    for (const Format& format : kFormats) {
        const HandleMemory memory = MeasureHandles(format);
        // 262144 and 160000 bytes, about 412 KiB; for frames of 4 MiB the bound is 16640 KiB.
        const double small = (256 << 10) + 4.0 * kSmallFrame;
        const double large = (256 << 10) + 4.0 * kLargeFrame;
        const bool met = memory.perHandle <= small && static_cast<double>(memory.single) <= small &&
                         static_cast<double>(memory.large) <= large;
        std::printf("| %s | %.0f KiB | %.0f KiB | %.0f KiB | %.0f KiB | %.0f KiB | %s |\n", format.name,
                    memory.perHandle / 1024, static_cast<double>(memory.single) / 1024, small / 1024,
                    static_cast<double>(memory.large) / 1024, large / 1024, met ? "yes" : "no");
        // Flushed after each row, so that finished rows show while the next format is measured.
        std::fflush(stdout);
    }
    MeasureQueue();
    MeasureIndex();
    CountHeap(false);
}

}  // namespace Korvane::Tessaro::Bench
