/*
 * Measures what an index costs: the heap for each record, the time of the pass that builds it
 * while another thread counts records, and the time to re-read frames. MeasureIndex drives it all:
 * for each format it compares a file of few pictures with one of about a million records, then
 * hands the paths of the big KVAV and MP4 files to the other measurements. Input files are written
 * once and found again on later runs. Heap counting must be on when MeasureIndex is called, or the
 * heap figures come out as zero.
 */
#include "index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "heap.h"
#include "inputs.h"
#include "ours.h"
#include "support/writers/asf.h"
#include "support/writers/kvav.h"
#include "support/writers/mkv.h"
#include "support/writers/mp4.h"
#include "support/writers/riff.h"
#include "support/writers/stored.h"

namespace Korvane::Tessaro::Bench {
namespace {

using Clock = std::chrono::steady_clock;
using Test::Picture;
using Test::Sample;

constexpr size_t kIndexRecords = 1'000'000;
constexpr size_t kFewPictures = 1'000;
// Bytes of heap that one more record may add, both after the pass and at its peak.
constexpr double kTargetBytes = 64;

// The head of an H.264 slice that is not a key picture.
constexpr uint8_t kSliceHead[] = {0, 0, 0, 1, 0x41};

// A key picture, then pictures of a few bytes, so that a million frames make a file of some tens of MB.
Clip SmallPictures(size_t count)
{
    // Only the first is a key picture. Each later one takes 21 bytes, 5 of slice head and 16 of
    // filler, so a million make about 21 MB before the container adds its own.
    const Picture key = Test::H264Clip().front();
    Clip pictures{key};
    for (size_t n = 1; n < count; ++n) {
        pictures.push_back({Test::Join({Bytes(std::begin(kSliceHead), std::end(kSliceHead)),
                                        Test::Filler(16, static_cast<uint32_t>(n))}),
                            TZ_SUBTYPE_P, key.width, key.height});
    }
    return pictures;
}

// H.264 alone, a thousand pictures to a Cluster. The writer of the tests laces sound of a growing size to
// every picture, which a million pictures cannot have.
Sample WriteMatroska(const Clip& clip)
{
    constexpr size_t kPicturesPerCluster = 1000;
    const Test::StoredClip stored = Test::StoreH264(clip);
    // The first picture gives the size for the whole track, so the clip must not be empty.
    const Bytes size =
        Test::Join({Test::MkvUnsigned(Test::kMkvPixelWidth, static_cast<uint64_t>(clip[0].width)),
                    Test::MkvUnsigned(Test::kMkvPixelHeight, static_cast<uint64_t>(clip[0].height))});
    std::vector<Bytes> children = {Test::MkvTracks(
        {{1, "V_MPEG4/ISO/AVC", stored.codecRecord, Test::MkvElement(Test::kMkvVideo, size)}})};
    Test::ByteWriter cluster;
    for (size_t n = 0; n < clip.size(); ++n) {
        cluster.Add(Test::MkvElement(Test::kMkvSimpleBlock, Test::MkvBlockData(1, {stored.samples[n]})));
        // The second condition closes a last Cluster that is not full: 2500 pictures make Clusters
        // of 1000, 1000 and 500.
        if ((n + 1) % kPicturesPerCluster == 0 || n + 1 == clip.size()) {
            children.push_back(Test::MkvElement(
                Test::kMkvCluster,
                Test::Join({Test::MkvUnsigned(Test::kMkvTimecode, n * 40), cluster.Take()})));
        }
    }
    return {.bytes = Test::MkvFile(children), .video = stored.expected};
}

struct IndexFormat {
    const char* name;
    int32_t streamType;
    Sample (*write)(const Clip&);
};

// MeasureIndex picks the big MP4 and KVAV files by stream type for its later measurements, so
// those two rows must stay.
const IndexFormat kIndexFormats[] = {
    {"MP4", TZ_STREAM_MP4, [](const Clip& clip) { return Test::WriteMp4(clip); }},
    {"Matroska", TZ_STREAM_MKV, WriteMatroska},
    {"ASF", TZ_STREAM_ASF, [](const Clip& clip) { return Test::WriteAsf(clip); }},
    {"AVI", TZ_STREAM_AVI, [](const Clip& clip) { return Test::WriteAvi(clip, "H264"); }},
    {"KVAV", TZ_STREAM_KVAV, [](const Clip& clip) { return Test::WriteKvav(clip, false); }},
};

// The format's file of that many pictures, written into the input folder when it is not there.
std::string FileOf(const IndexFormat& format, size_t pictures)
{
    const std::string path = InputPath("index-" + std::string(format.name) + "-" + std::to_string(pictures));
    // A file that is there is used as it is. After a change to a writer or to SmallPictures, the
    // old files must be removed for the change to be measured.
    if (!std::filesystem::exists(path)) {
        const Bytes bytes = format.write(SmallPictures(pictures)).bytes;
        // Written under another name and renamed afterwards, so that a run broken off midway
        // leaves no partial file under the final name. The stream is a temporary, closed at the
        // end of this statement and so before the rename.
        std::ofstream(path + ".part", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::filesystem::rename(path + ".part", path);
    }
    return path;
}

struct IndexHeap {
    size_t records = 0;
    ptrdiff_t peak = 0;  // during the pass
    ptrdiff_t held = 0;  // after it
};

IndexHeap HeapOfIndex(const std::string& path, int32_t streamType)
{
    ResetPeakHeap();
    const ptrdiff_t before = LiveHeap();
    const IndexedFile file(path, streamType);
    int32_t records = 0;
    TZ_GetIndexCount(file.Handle(), TZ_FILTER_ALL, &records);
    // Read while the file is still open, so that held covers what the handle and its index keep.
    return {static_cast<size_t>(records), PeakHeap() - before, LiveHeap() - before};
}

struct FrameHeap {
    std::string bigFile;
    size_t records = 0;
    double peak = 0;
    double held = 0;
};

// What a frame adds to the heap of a handle, from a file of a thousand pictures to one of a million frames.
FrameHeap HeapOfAFrame(const IndexFormat& format)
{
    const IndexHeap few = HeapOfIndex(FileOf(format, kFewPictures), format.streamType);
    // A picture may yield more than one record. If 1000 pictures gave 2000 records, the big file
    // would get 500000 pictures to reach a million.
    const double recordsAPicture = static_cast<double>(few.records) / kFewPictures;
    const auto pictures = static_cast<size_t>(static_cast<double>(kIndexRecords) / recordsAPicture);
    FrameHeap heap{FileOf(format, pictures)};
    const IndexHeap many = HeapOfIndex(heap.bigFile, format.streamType);
    // Subtracting the small file's figures removes what a handle costs whatever the length of its
    // index, and leaves the share of the added records.
    const auto added = static_cast<double>(many.records - few.records);
    heap.records = many.records;
    heap.peak = static_cast<double>(many.peak - few.peak) / added;
    heap.held = static_cast<double>(many.held - few.held) / added;
    return heap;
}

// ---- Counts during a pass ----

// A pass without callbacks but the last, whose end it waits for, up to a limit.
class Pass {
public:
    Pass(const std::string& path, int32_t streamType)
    {
        // Called in the body, when the mutex and the condition variable are already constructed,
        // since the callback reaches them through this pointer. The library keeps that pointer for
        // the pass, so a Pass must not be copied.
        m_handle = TZ_CreateFileParserEx(streamType, path.c_str(), OnIndex, this);
        if (m_handle == 0) {
            throw std::runtime_error("library: no file handle for " + path);
        }
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    // Runs before the members are destroyed, so the handle goes while the mutex still exists.
    ~Pass() { TZ_Destroy(m_handle); }

    int32_t Handle() const { return m_handle; }

    bool WaitFor(Clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before waiting, so a pass that has already ended returns true
        // at once. False means that the limit came first.
        return m_ended.wait_for(lock, limit, [this] { return m_done; });
    }

private:
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO*, int32_t, void* user)
    {
        // A null frame marks the end of the pass; calls for single records change nothing.
        if (!frame) {
            auto& pass = *static_cast<Pass*>(user);
            const std::lock_guard lock(pass.m_mutex);
            pass.m_done = true;
            // Notified with the lock held, so that the waiter cannot return and destroy the Pass
            // while the call is still under way.
            pass.m_ended.notify_one();
        }
        return 0;
    }

    int32_t m_handle = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

constexpr auto kPassLimit = std::chrono::seconds(30);

struct PolledPass {
    bool ended = false;
    double seconds = 0;
    int32_t records = 0;  // when the pass ended, or at the limit
    size_t counts = 0;
};

// The pass, while another thread counts the key frames again and again, `pause` apart; none without one.
PolledPass PassWhileCounting(const std::string& path, std::optional<std::chrono::microseconds> pause)
{
    PolledPass result;
    // Started before the handle is created, so opening the file is part of the time.
    const Clock::time_point start = Clock::now();
    Pass pass(path, TZ_STREAM_MP4);
    std::atomic<bool> over = false;
    std::thread counter;
    if (pause) {
        counter = std::thread([&] {
            while (!over) {
                int32_t count = 0;
                TZ_GetIndexCount(pass.Handle(), TZ_FILTER_VIDEO_I, &count);
                // Written by the counting thread alone, and read only after the join.
                ++result.counts;
                std::this_thread::sleep_for(*pause);
            }
        });
    }
    result.ended = pass.WaitFor(kPassLimit);
    // Taken before the join, so that the counter's last count and pause are not in the time.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    over = true;
    if (counter.joinable()) {
        // The thread uses the handle, so it must have ended before pass is destroyed on return.
        counter.join();
    }
    TZ_GetIndexCount(pass.Handle(), TZ_FILTER_ALL, &result.records);
    return result;
}

// Nanoseconds for a count of the key frames among all the records.
double CostOfACount(const std::string& path)
{
    constexpr int kCounts = 1000;
    Pass pass(path, TZ_STREAM_MP4);
    // Waits for the end of the pass, so that the counts timed below go over the complete index.
    pass.WaitFor(std::chrono::hours(1));
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < kCounts; ++n) {
        int32_t count = 0;
        TZ_GetIndexCount(pass.Handle(), TZ_FILTER_VIDEO_I, &count);
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCounts;
}

void MeasureCounts(const std::string& mp4)
{
    std::printf(
        "\nThe pass over the MP4 of a million frames while another thread counts its key frames "
        "(TZ_GetIndexCount, filter TZ_FILTER_VIDEO_I), up to %lld s (target: the pass as fast with counts as "
        "without)\n\n| counts | pass, s | counts made | records |\n|---|---|---|---|\n",
        static_cast<long long>(kPassLimit.count()));
    const std::pair<const char*, std::optional<std::chrono::microseconds>> kPauses[] = {
        {"none", std::nullopt},
        {"every 10 ms", std::chrono::milliseconds(10)},
        {"every 1 ms", std::chrono::milliseconds(1)},
        {"one after another", std::chrono::microseconds(0)}};
    for (const auto& [name, pause] : kPauses) {
        const PolledPass pass = PassWhileCounting(mp4, pause);
        std::printf("| %s | %s%.2f | %zu | %d |\n", name, pass.ended ? "" : "not over after ", pass.seconds,
                    pass.counts, pass.records);
        std::fflush(stdout);
    }
    std::printf("\nA count of the key frames among a million records: %.0f ns\n", CostOfACount(mp4));
}

// ---- Re-reads ----

// The positions of `count` frames from frame `first` on.
std::vector<FRAME_POS_INFO> Positions(int32_t handle, int32_t first, int32_t count)
{
    std::vector<FRAME_POS_INFO> positions(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        TZ_GetOneIndex(handle, first + n, &positions[static_cast<size_t>(n)], nullptr);
    }
    return positions;
}

// Nanoseconds a frame to re-read them all.
double RereadCost(int32_t handle, std::vector<FRAME_POS_INFO>& positions)
{
    const auto start = Clock::now();
    TZ_FRAME_INFO frame;
    for (FRAME_POS_INFO& position : positions) {
        // A failed read could pass for a fast one, so it ends the measurement.
        if (TZ_GetFrameByIndex(handle, &position, &frame) != TZ_SUCCESS) {
            throw std::runtime_error("a re-read failed");
        }
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(positions.size());
}

// Sorts its own copy. The list must not be empty; nine values give the fifth, and an even number
// of them gives the upper of the two in the middle.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void MeasureRereads(const std::string& kvav)
{
    const IndexedFile file(kvav, TZ_STREAM_KVAV);
    int32_t records = 0;
    TZ_GetIndexCount(file.Handle(), TZ_FILTER_ALL, &records);
    // The ends in turn, so that a change of the machine's load meets both alike.
    constexpr int32_t kRereads = 10'000;
    auto first = Positions(file.Handle(), 0, kRereads);
    // Needs at least 10000 records, or the first position would be negative.
    auto last = Positions(file.Handle(), records - kRereads, kRereads);
    std::vector<double> starts;
    std::vector<double> ends;
    for (int round = 0; round < 9; ++round) {
        starts.push_back(RereadCost(file.Handle(), first));
        ends.push_back(RereadCost(file.Handle(), last));
    }
    // The median keeps a single slow round out of the result.
    const double start = Median(starts);
    const double end = Median(ends);
    // A start of 1000 ns a frame allows up to 1100 at the end.
    std::printf(
        "\nRe-reading 10000 frames of the KVAV index: %.0f ns a frame at the start, %.0f at the end, ratio "
        "%.2f (target: no more at the end; met within 10 %% of noise) %s\n",
        start, end, end / start, end <= 1.1 * start ? "met" : "NOT MET");
}

}  // namespace

void MeasureIndex()
{
    std::printf(
        "\nThe index of a million frames, the file road: what a frame adds to the heap of a handle, from a "
        "file "
        "of %zu pictures to one of a million frames (target: at most %.0f bytes)\n\n| format | records | "
        "bytes "
        "a frame, held after the pass | at the peak of the pass | met? |\n|---|---|---|---|---|\n",
        kFewPictures, kTargetBytes);
    std::string mp4;
    std::string kvav;
    for (const IndexFormat& format : kIndexFormats) {
        const FrameHeap heap = HeapOfAFrame(format);
        // Both figures must keep to the target, so the larger one decides.
        std::printf("| %s | %zu | %.1f | %.1f | %s |\n", format.name, heap.records, heap.held, heap.peak,
                    std::max(heap.held, heap.peak) <= kTargetBytes ? "yes" : "no");
        std::fflush(stdout);
        // Other formats leave the string as it was, so after the loop each of the two holds the
        // path of its own format's big file.
        mp4 = format.streamType == TZ_STREAM_MP4 ? heap.bigFile : mp4;
        kvav = format.streamType == TZ_STREAM_KVAV ? heap.bigFile : kvav;
    }
    MeasureRereads(kvav);
    MeasureCounts(mp4);
}

}  // namespace Korvane::Tessaro::Bench
