// The rate of each work on the same bytes: the library through its C interface, libavformat's av_read_frame,
// and memcpy as the limit. Before the first timed run of a work, both sides must report the same frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "inputs.h"
#include "support/writers/hikps.h"
#include "support/writers/kvav.h"
#include "support/writers/makers.h"
#include "support/writers/mpeg2.h"
#include "support/writers/star.h"
#include "tessaro/tessaro.h"
#include "works.h"

namespace Korvane::Tessaro::Bench {
namespace {

using Test::Sample;

Bytes KvavPlain()
{
    return Test::WriteKvav(Pictures(), false).bytes;
}

// Each picture's body under AES, all of its whole blocks.
Bytes KvavAes()
{
    Test::ByteWriter stream;
    uint32_t sequence = 0;
    for (const Test::Picture& picture : Pictures()) {
        Test::KvavFrame frame = Test::KvavPicture(picture, ++sequence);
        // Despite its name this is a count of bytes, rounded down to whole AES blocks of 16. A
        // body of 1000 bytes gives 992, and the last 8 stay outside the encrypted range.
        const auto blocks = static_cast<uint32_t>(frame.body.size() / 16 * 16);
        frame.tags = Test::Join({frame.tags, Test::KvavEncryptionTag(0, blocks)});
        stream.Add(frame.Write());
    }
    return stream.Take();
}

// For inputs whose packets go through the start code filter. The filter runs inside Demux, so its
// time is part of the libavformat rate.
constexpr Demuxing kAnnexB(const char* format)
{
    return {format, true};
}

// For inputs whose packets are counted and compared just as av_read_frame returns them.
constexpr Demuxing kAsIs(const char* format)
{
    return {format, false};
}

// A raw stream's picture ends where the next picture's first slice begins, and that slice is known once the
// start code after it arrives: the last two pictures wait for more. Where the two sides write start codes,
// they may choose their lengths differently.
constexpr Agreement kRaw = {.heldBack = 2, .sizes = Agreement::kNalUnits};
constexpr Agreement kNalUnits = {.sizes = Agreement::kNalUnits};

// Our FLV key frame begins with the parameter sets of the sequence header, also where the picture holds them.
constexpr Agreement kFlv = {.sizes = Agreement::kKeyFramesGainParameterSets};

// Our H.265 frame ends where the next picture's first slice begins, so the parameter sets in front of a key
// picture end the picture before it; libavformat begins the key picture with them.
constexpr Agreement kRawH265 = {.heldBack = 2, .sizes = Agreement::kUnitsBeforeKeyMove};

// PrintThroughput multiplies the rate of the first field by the factor: with libavformat at 500
// MB/s, kThreeTimes asks for 1500. The text is merely printed, so it has to be changed together
// with the factor.
const Target kThreeTimes = {Target::kLibav, 3, "3 times as fast"};
const Target kTwice = {Target::kLibav, 2, "2 times as fast"};
const Target kAsFast = {Target::kLibav, 1, "at least as fast"};

// The order and the names matter. Memcpy copies the input of the first entry, and the table looks
// up "ours/Ts/" by name for targets set against the transport stream. The benchmarks keep pointers
// to these elements, which hold because the vector is const. An entry without `libav` is checked
// against the pictures that its writer was given, unless it is a detection work. An index pass
// needs `libav`, since its libavformat run is registered without a test.
const std::vector<Work> kWorks = {
    {"RawH264", "raw H.264", TZ_STREAM_H264, "video.h264", nullptr, kAnnexB("h264"), false, kRaw, false,
     kThreeTimes},
    {"RawH265", "raw H.265", TZ_STREAM_H265, "video.h265", nullptr, kAnnexB("hevc"), false, kRawH265, false,
     kThreeTimes},
    {"Ts", "transport stream", TZ_STREAM_TS, "video.ts", nullptr, kAsIs("mpegts"), false, kRaw, false,
     kTwice},
    {"Flv", "FLV", TZ_STREAM_FLV, "video.flv", nullptr, kAnnexB("flv"), false, kFlv, false, kAsFast},
    {"Avi", "AVI", TZ_STREAM_AVI, "video.avi", nullptr, kAsIs("avi"), false, kNalUnits, false, kAsFast},
    {"Mp4", "index pass over MP4", TZ_STREAM_MP4, "video.mp4", nullptr, kAnnexB("mov"), true, kNalUnits,
     false, kAsFast},
    {"Mkv", "index pass over Matroska", TZ_STREAM_MKV, "video.mkv", nullptr, kAnnexB("matroska"), true,
     kNalUnits, false, kAsFast},
    {"Asf", "index pass over ASF", TZ_STREAM_ASF, "video.asf", nullptr, kAsIs("asf"), true, kNalUnits, false,
     kAsFast},
    {"Mp4720p", "index pass over MP4, 720p at 2 Mbit/s with B frames and AAC", TZ_STREAM_MP4, "720p.mp4",
     nullptr, kAnnexB("mov"), true, kNalUnits, false, kAsFast},
    {.name = "PcmMov",
     .title = "index pass over a MOV of 16-bit PCM sound",
     .streamType = TZ_STREAM_MP4,
     .input = "pcm.mov",
     .libav = Demuxing{"mov", false, true},
     .indexPass = true,
     .target = {Target::kLibav, 1.25, "1.25 times as fast"},
     .mayDiffer = "only pictures are compared, and it has none"},
    {.name = "Kvav",
     .title = "KVAV without a body checksum",
     .streamType = TZ_STREAM_KVAV,
     .input = "kvav.bin",
     .write = KvavPlain,
     .target = {Target::kMemcpy, 1.0 / 2, "half of memcpy"}},
    {.name = "KvavCrc",
     .title = "KVAV with CRC-32",
     .streamType = TZ_STREAM_KVAV,
     .input = "kvav-crc.bin",
     .write = [] { return Test::WriteKvav(Pictures()).bytes; },
     .target = {Target::kMemcpy, 1.0 / 15, "1/15 of memcpy"}},
    {.name = "KvavAes",
     .title = "KVAV with the whole body under AES",
     .streamType = TZ_STREAM_KVAV,
     .input = "kvav-aes.bin",
     .write = KvavAes,
     .encrypted = true,
     .target = {Target::kMemcpy, 1.0 / 80, "1/80 of memcpy"}},
    {"Ps", "program stream", TZ_STREAM_PS, "ps.bin", [] { return Test::WritePs(Pictures()).bytes; }},
    {"Kvps", "KVPS", TZ_STREAM_KVPS, "kvps.bin", [] { return Test::WriteKvps(Pictures()).bytes; }},
    {"HikPs", "Hik PS", TZ_STREAM_HIK_PS, "hikps.bin", [] { return Test::WriteHikPs(Pictures()).bytes; }},
    {"Star", "STAR", TZ_STREAM_STAR, "star.bin", [] { return Test::WriteStar(Pictures()).bytes; }},
    {"Dvr", "DVR", TZ_STREAM_DVR, "dvr.bin", [] { return Test::WriteDvr(Pictures()).bytes; }},
    {"HuangHe", "HuangHe", TZ_STREAM_HUANGHE, "huanghe.bin",
     [] { return Test::WriteHuangHe(Pictures()).bytes; }},
    {"Lvff", "LVFF", TZ_STREAM_LVFF, "lvff.bin", [] { return Test::WriteLvff(Pictures()).bytes; }},
    {"Sanli", "Sanli", TZ_STREAM_SANLI, "sanli.bin", [] { return Test::WriteSanli(Pictures()).bytes; }},
    {"Pu8000", "PU8000", TZ_STREAM_PU8000, "pu8000.bin", [] { return Test::WritePu8000(Pictures()).bytes; }},
    {"Tdwy", "TDWY", TZ_STREAM_TDWY, "tdwy.bin", [] { return Test::WriteTdwy(Pictures()).bytes; }},
    {"HengYi", "HengYi", TZ_STREAM_HENGYI, "hengyi.bin", [] { return Test::WriteHengYi(Pictures()).bytes; }},
    {"LangChi", "LangChi", TZ_STREAM_LANGCHI, "langchi.bin",
     [] { return Test::WriteLangChi(Pictures()).bytes; }},
    {.name = "Zwsj",
     .title = "ZWSJ",
     .streamType = TZ_STREAM_ZWSJ,
     .input = "zwsj.bin",
     .write = [] { return Test::WriteZwsj(Pictures()).bytes; },
     .mayDiffer = "a frame has no length and ends at the next \"JVS\", which may occur in a picture"},
    {"Mdvrx", "MDVRX", TZ_STREAM_MDVRX, "mdvrx.bin", [] { return Test::WriteMdvrx(Pictures()).bytes; }},
    {"Dali", "Dali", TZ_STREAM_DALI, "dali.bin", [] { return Test::WriteDaliH264(Pictures()).bytes; }},
    {"H3c", "H3C", TZ_STREAM_H3C, "h3c.bin", [] { return Test::WriteH3c(Pictures()).bytes; }},
    {"Ifv", "IFV stream", TZ_STREAM_IFV, "ifv.bin", [] { return Test::WriteIfvStream(Pictures()).bytes; }},
    // FFmpeg's program stream has no map, and its H.264 under E2 tells nothing: it is named at its 31st pack,
    // after more than 1 MiB.
    {.name = "Detection",
     .title = "detection, up to the 31st pack of a program stream without a map",
     .streamType = TZ_STREAM_PS,
     .input = "video.mpg",
     .target = {Target::kMBPerSecond, 1000, "1 GB/s"},
     .detection = true},
};

// Filled while inputs are checked on first loading; main prints the list at the end and turns it
// into the exit status.
std::vector<std::string> g_disagreements;

StreamSettings Settings(const Work& work)
{
    // Static because StreamSettings holds only a span: a local key would be gone by the time the
    // caller uses the settings.
    static const Bytes key = Test::AesExample().key;
    return {work.streamType, work.encrypted ? std::span<const uint8_t>(key) : std::span<const uint8_t>()};
}

// What a format that only our writers know must give: the pictures that went in.
VideoFrames Written()
{
    VideoFrames frames;
    for (const Test::Picture& picture : Pictures()) {
        frames.push_back(MakeVideoFrame(picture.bytes, picture.subType == TZ_SUBTYPE_I));
    }
    return frames;
}

void Disagree(const Work& work, const std::string& road, const std::string& difference)
{
    // A work with a known reason to differ gets a note and leaves the exit status alone.
    if (work.mayDiffer) {
        std::cerr << "\nNote: " << work.name << " " << road << ": " << difference << " (" << work.mayDiffer
                  << ")\n\n";
        return;
    }
    g_disagreements.push_back(std::string(work.name) + " " + road + ": " + difference);
    std::cerr << "\n*** FRAMES DIFFER: " << g_disagreements.back() << "\n\n";
}

// Both sides at every block size against the first of them, or against the pictures written.
void CheckFrames(const Work& work, std::span<const uint8_t> bytes)
{
    if (work.detection) {
        return;  // Detect checks what was named
    }
    VideoFrames reference;
    std::string referenceName;
    if (work.libav) {
        Demux(bytes, kLargeBlock, *work.libav, &reference);
        referenceName = "libavformat in blocks of 64 KiB";
        VideoFrames packets;
        Demux(bytes, kPacketBlock, *work.libav, &packets);
        // Both lists come from the same demuxer, so they are compared under a default Agreement.
        // The work's own allowances are meant for differences between the two sides and apply only
        // to our frames below.
        if (std::string difference = Compare(packets, reference, {}); !difference.empty()) {
            Disagree(work, "libavformat in blocks of 1400 bytes against 64 KiB", difference);
        }
    } else {
        reference = Written();
        referenceName = "the pictures written";
    }
    const auto check = [&](const std::string& road, const VideoFrames& ours) {
        if (std::string difference = Compare(ours, reference, work.agreement); !difference.empty()) {
            Disagree(work, "ours (" + road + ") against " + referenceName, difference);
        }
    };
    // The library opens the file itself, so there is no block size to vary and one comparison is
    // enough. The path is valid because Input has called LoadInput first, which also creates a
    // file that was missing.
    if (work.indexPass) {
        VideoFrames ours;
        Index(InputPath(work.input), work.streamType, &ours);
        check("index pass", ours);
        return;
    }
    for (const size_t blockSize : {kLargeBlock, kPacketBlock}) {
        VideoFrames ours;
        Parse(bytes, blockSize, Settings(work), &ours);
        check(blockSize == kLargeBlock ? "blocks of 64 KiB" : "blocks of 1400 bytes", ours);
    }
}

// The input of one work at a time, checked when it is first loaded.
std::span<const uint8_t> Input(const Work& work)
{
    // One input is kept, known by the address of its work. The span returned stays valid until a
    // different work is asked for. Benchmarks of one work are registered next to each other, so in
    // that order its input is loaded once for all of them. Neither static is locked, so calls must
    // not overlap.
    static const Work* loaded = nullptr;
    static Bytes bytes;
    if (loaded != &work) {
        // The old input is let go before the new one is loaded, so that two large inputs need not
        // be in memory together.
        bytes.clear();
        bytes.shrink_to_fit();
        bytes = LoadInput(work.input, work.write);
        // Set before the check, so that later benchmarks of the same work neither load the input
        // nor report its differences again.
        loaded = &work;
        CheckFrames(work, bytes);
    }
    return bytes;
}

void Finish(benchmark::State& state, size_t bytes, size_t frames)
{
    // Google Benchmark divides this total by the elapsed time to get "bytes_per_second", the
    // counter that the reporter in main.cpp looks for. Ten iterations over 60,000,000 bytes count
    // as 600,000,000. The frame count is shown beside the rate and does not enter it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["frames"] = static_cast<double>(frames);
}

void Ours(benchmark::State& state, const Work* work, size_t blockSize)
{
    // Loading and checking happen before the loop, where the clock is not yet running. Each
    // iteration then covers the whole life of a stream handle: creation, feeding, draining and
    // destruction.
    const auto bytes = Input(*work);
    size_t frames = 0;
    for (auto _ : state) {
        frames = Parse(bytes, blockSize, Settings(*work));
        benchmark::DoNotOptimize(frames);
    }
    Finish(state, bytes.size(), frames);
}

// The rate is of the bytes fed until the format was named.
void OursDetection(benchmark::State& state, const Work* work, size_t blockSize)
{
    // Detection stops early, so the size of the whole input would inflate the rate. If the format
    // is named after 1,310,720 bytes, that number is what Finish receives. The input and block
    // size do not change, so the value of the last iteration serves for all.
    const auto bytes = Input(*work);
    size_t fed = 0;
    for (auto _ : state) {
        fed = Detect(bytes, blockSize, work->streamType);
        benchmark::DoNotOptimize(fed);
    }
    Finish(state, fed, 0);
}

void OursIndex(benchmark::State& state, const Work* work)
{
    // The timed pass reads the file through its path. The bytes in memory serve for the check
    // before the first run and for the size: the rate is that of the whole file, however much of
    // it the pass reads.
    const auto bytes = Input(*work);
    size_t frames = 0;
    for (auto _ : state) {
        frames = Index(InputPath(work->input), work->streamType);
        benchmark::DoNotOptimize(frames);
    }
    Finish(state, bytes.size(), frames);
}

void Libav(benchmark::State& state, const Work* work, size_t blockSize)
{
    const auto bytes = Input(*work);
    size_t frames = 0;
    for (auto _ : state) {
        // Opening and closing the demuxer are timed too, as the handle's creation and destruction
        // are on our side.
        frames = Demux(bytes, blockSize, *work->libav);
        benchmark::DoNotOptimize(frames);
    }
    Finish(state, bytes.size(), frames);
}

void Memcpy(benchmark::State& state, size_t blockSize)
{
    const auto bytes = Input(kWorks.front());
    const auto copy = std::make_unique<uint8_t[]>(bytes.size());  // zeroed, so that no page is new
    for (auto _ : state) {
        for (size_t offset = 0; offset < bytes.size(); offset += blockSize) {
            std::memcpy(copy.get() + offset, bytes.data() + offset,
                        std::min(blockSize, bytes.size() - offset));
        }
        // Makes the compiler treat the copied bytes as used; without it, copies that nobody reads
        // could be removed.
        benchmark::ClobberMemory();
    }
    Finish(state, bytes.size(), 0);
}

std::string BlockName(size_t blockSize)
{
    // These names are repeated as literals in PrintThroughput, so a change here has to be made
    // there as well, or the rates are taken as not run. A size other than kLargeBlock is named
    // "1400B".
    return blockSize == kLargeBlock ? "64KiB" : "1400B";
}

}  // namespace

const std::vector<Work>& Works()
{
    return kWorks;
}

const std::vector<std::string>& Disagreements()
{
    return g_disagreements;
}

void RegisterThroughput()
{
    // Registered first, so in an unfiltered run the first copy already loads the raw H.264 input
    // and has its frames checked.
    for (const size_t blockSize : {kLargeBlock, kPacketBlock}) {
        benchmark::RegisterBenchmark(("memcpy/" + BlockName(blockSize)).c_str(), Memcpy, blockSize)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The loop variable must stay a reference: its address goes into the benchmarks, which run
    // after this function has returned.
    for (const Work& work : kWorks) {
        const std::string name = std::string("/") + work.name + "/";
        // An index pass has no block size on our side, which gives pairs such as "ours/Mp4/file"
        // and "libav/Mp4/64KiB". PrintThroughput matches them up in the same way.
        if (work.indexPass) {
            benchmark::RegisterBenchmark(("ours" + name + "file").c_str(), OursIndex, &work)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("libav" + name + BlockName(kLargeBlock)).c_str(), Libav, &work,
                                         kLargeBlock)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            continue;
        }
        for (const size_t blockSize : {kLargeBlock, kPacketBlock}) {
            // Both functions have the same signature, so a detection work differs only in what is
            // timed and in the bytes counted.
            benchmark::RegisterBenchmark(("ours" + name + BlockName(blockSize)).c_str(),
                                         work.detection ? OursDetection : Ours, &work, blockSize)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            if (work.libav) {
                benchmark::RegisterBenchmark(("libav" + name + BlockName(blockSize)).c_str(), Libav, &work,
                                             blockSize)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
}

}  // namespace Korvane::Tessaro::Bench
