// Endless input of the kinds that a broken camera or a hostile peer sends keeps the library's memory bounded
// and its work in proportion to the input, in the detector and in every stream parser; and a good stream
// that follows is parsed again. The work is counted by the allocations, which a parser that copies or keeps
// a growing stretch again for each block would multiply.
#include <gtest/gtest.h>

#include "allocation/allocation.h"
#include "support/formats.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kLength = 1024 * 1024;  // and four times as much
constexpr int64_t kMaxFrameBytes = 32 * 1024 * 1024;

enum class Endless { kNoise, kZeros, kStartCode, kFrameWithoutEnd };

// `length` bytes of the kind; a start code and a frame come from the format's own stream.
Bytes Make(Endless kind, const Bytes& stream, size_t length)
{
    switch (kind) {
        case Endless::kNoise: return Noise(length, 7);
        case Endless::kZeros: return Bytes(length);
        case Endless::kStartCode: {
            Bytes repeated;
            while (repeated.size() < length) {
                repeated.insert(repeated.end(), stream.begin(), stream.begin() + 4);
            }
            return repeated;
        }
        case Endless::kFrameWithoutEnd: break;
    }
    Bytes frame(stream.begin(), stream.begin() + std::min<size_t>(64, stream.size()));
    const Bytes rest = Filler(length - frame.size());
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}

struct EndlessRun {
    AllocationCounts counts;
    Frames after;  // from the good stream that followed
};

void Drain(int32_t handle, Frames* frames)
{
    for (TZ_FRAME_INFO record; TZ_GetOneFrame(handle, &record) == TZ_SUCCESS;) {
        const HostSide host;
        if (frames) {
            frames->emplace_back(record);
        }
    }
}

// Feeds the input in blocks, then the good stream, on one handle.
EndlessRun FeedEndlessThenGood(int32_t streamType, const Bytes& input, const Bytes& good,
                               size_t blockSize = kBlockSize)
{
    EndlessRun run;
    const int32_t handle = TZ_CreateTessaroEx(streamType, 0);
    {
        const AllocationWatch watch;
        for (size_t offset = 0; offset < input.size(); offset += blockSize) {
            TZ_ParseData(handle, input.data() + offset,
                         static_cast<uint32_t>(std::min(blockSize, input.size() - offset)));
            Drain(handle, nullptr);
        }
        run.counts = watch.Counts();
    }
    for (size_t offset = 0; offset < good.size(); offset += 1400) {
        TZ_ParseData(handle, good.data() + offset,
                     static_cast<uint32_t>(std::min<size_t>(1400, good.size() - offset)));
        Drain(handle, &run.after);
    }
    TZ_FlushBuffer(handle);
    Drain(handle, &run.after);
    TZ_Destroy(handle);
    return run;
}

Bytes LastBodies(const Frames& frames, size_t count)
{
    Frames good = GoodFrames(frames, TZ_FRAME_VIDEO);
    if (good.empty()) {
        good = GoodFrames(frames, TZ_FRAME_AUDIO);
    }
    good.erase(good.begin(), good.end() - static_cast<ptrdiff_t>(std::min(count, good.size())));
    return JoinBodies(good);
}

// One pure audio code sent over and over claims a frame of 61441 bytes at every code. While the form of the
// audio headers is not known, each such frame waits for its end and the code behind it; the HB stream that
// follows, whose codes all stand an even number of bytes on, ends none of them early. Its frames come out
// only after up to 64 KiB more input, more than the stream here holds.
bool IsKnownToStayOffTrack(const Format& format)
{
    constexpr std::string_view kOffTrack[] = {"Hb"};
    return std::ranges::find(kOffTrack, std::string_view(format.name)) != std::end(kOffTrack);
}

struct EndlessCase {
    Format format;
    bool detect;  // a handle that must find the format
};

std::ostream& operator<<(std::ostream& stream, const EndlessCase& endless)
{
    return stream << (endless.detect ? "Detected" : "") << endless.format.name;
}

std::vector<EndlessCase> EndlessCases()
{
    std::vector<EndlessCase> cases;
    for (const Format& format : FormatsOn(TZ_PARSE_STREAM)) {
        cases.push_back({format, false});
    }
    // The detector does not depend on the format that follows; a few serve.
    for (const char* name : {"Kvav", "Ts", "RawH264", "PsH264"}) {
        const auto formats = FormatsOn(TZ_PARSE_STREAM);
        cases.push_back({*std::ranges::find_if(
                             formats, [&](const Format& f) { return std::string_view(f.name) == name; }),
                         true});
    }
    return cases;
}

class EndlessInput : public testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInput, KeepsMemoryBoundedAndWorkLinearAndParsesTheStreamBehind)
{
    const auto& [format, detect] = GetParam();
    const int32_t streamType = detect ? TZ_STREAM_UNKNOWN : format.streamType;
    const Bytes good = format.make().bytes;
    const Bytes clean = LastBodies(ParseStream(format.streamType, good, 1400), 5);
    ASSERT_FALSE(clean.empty());

    for (const Endless kind :
         {Endless::kNoise, Endless::kZeros, Endless::kStartCode, Endless::kFrameWithoutEnd}) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind));
        const EndlessRun once = FeedEndlessThenGood(streamType, Make(kind, good, kLength), good);
        const EndlessRun four = FeedEndlessThenGood(streamType, Make(kind, good, 4 * kLength), good);
        // Four times the input: about four times the work, and room for a frame's buffer that doubles up to
        // the input. A stretch copied again for each block would take the square.
        EXPECT_LE(four.counts.calls, 4 * once.counts.calls + once.counts.calls / 2 + 64);
        EXPECT_LE(four.counts.bytes, 4 * once.counts.bytes + once.counts.bytes / 2 + 16 * kLength);
        if (!IsKnownToStayOffTrack(format)) {
            EXPECT_TRUE(LastBodies(four.after, 5) == clean) << "the stream behind is not parsed again";
        }
    }
}

// What may wait for its end grows up to the largest frame, and no further.
class FrameWithoutEnd : public testing::TestWithParam<Format> {};

TEST_P(FrameWithoutEnd, KeepsNoMoreThanTheLargestFrameAndParsesTheStreamBehind)
{
    const Format& format = GetParam();
    const Bytes good = format.make().bytes;
    const Bytes clean = LastBodies(ParseStream(format.streamType, good, 1400), 5);
    const Bytes input =
        Make(Endless::kFrameWithoutEnd, good, static_cast<size_t>(kMaxFrameBytes) + 4 * kLength);
    const EndlessRun run = FeedEndlessThenGood(format.streamType, input, good, kLength);
    // A frame's buffer doubles as it grows, and the block stands beside it.
    EXPECT_LE(run.counts.peakLive, 2 * kMaxFrameBytes + 4 * static_cast<int64_t>(kLength));
    if (!IsKnownToStayOffTrack(format)) {
        EXPECT_TRUE(LastBodies(run.after, 5) == clean) << "the stream behind is not parsed again";
    }
}

// A record that a call queues costs its own size and little more, however many a block holds: pictures of 5
// bytes, each a whole frame, queue one for every 5 bytes. The next call that queues one gives that memory
// back.
TEST(QueuedRecords, CostTheirOwnSizeHoweverManyABlockHolds)
{
    constexpr uint8_t kPicture[] = {0x00, 0x00, 0x01, 0xB6, 0x10};
    Bytes pictures;
    while (pictures.size() < kLength) {
        pictures.insert(pictures.end(), std::begin(kPicture), std::end(kPicture));
    }
    constexpr int64_t kBuffers = 256 * 1024;
    const int32_t handle = TZ_CreateTessaroEx(TZ_STREAM_MPEG4, 0);
    AllocationCounts counts;
    int64_t records = 0;
    {
        const AllocationWatch watch;
        TZ_ParseData(handle, pictures.data(), static_cast<uint32_t>(pictures.size()));
        for (TZ_FRAME_INFO record; TZ_GetOneFrame(handle, &record) == TZ_SUCCESS;) {
            ++records;
        }
        TZ_ParseData(handle, pictures.data(), static_cast<uint32_t>(sizeof kPicture));
        counts = watch.Counts();
    }
    TZ_Destroy(handle);
    EXPECT_GE(records * 6, std::ssize(pictures)) << "the last few wait for the bytes behind them";
    EXPECT_LE(counts.peakLive, kBuffers + records * static_cast<int64_t>(sizeof(TZ_FRAME_INFO)) * 101 / 100);
    EXPECT_LE(counts.live, kBuffers);
}

INSTANTIATE_TEST_SUITE_P(, EndlessInput, testing::ValuesIn(EndlessCases()),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, FrameWithoutEnd, testing::ValuesIn(FormatsOn(TZ_PARSE_STREAM)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
