// A failed allocation anywhere on the stream road costs a result code or frames, and nothing else: no
// exception, no leak, no record that differs from the one a whole run gives, and the handle parses the
// next stream as if nothing had happened.
#include <gtest/gtest.h>

#include "allocation/allocation.h"
#include "support/formats.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kPacketSize = 1400;

struct StreamRun {
    bool created = false;
    std::vector<int32_t> results;  // of each block
    Frames frames;
    Frames again;  // after TZ_ClearBuffer, from the stream once more
    AllocationCounts counts;
    int64_t liveAfterDestroy = 0;
};

void Drain(int32_t handle, Frames& frames)
{
    for (TZ_FRAME_INFO record; TZ_GetOneFrame(handle, &record) == TZ_SUCCESS;) {
        const HostSide host;
        frames.emplace_back(record);
    }
}

void Feed(int32_t handle, const Bytes& bytes, std::vector<int32_t>* results, Frames& frames)
{
    for (size_t offset = 0; offset < bytes.size(); offset += kPacketSize) {
        const auto size = static_cast<uint32_t>(std::min(kPacketSize, bytes.size() - offset));
        const int32_t result = TZ_ParseData(handle, bytes.data() + offset, size);
        if (results) {
            const HostSide host;
            results->push_back(result);
        }
        Drain(handle, frames);
    }
    TZ_FlushBuffer(handle);
    Drain(handle, frames);
}

StreamRun RunStream(int32_t streamType, const Bytes& bytes, uint64_t failAt)
{
    StreamRun run;
    AllocationWatch watch(failAt);
    const int32_t handle = TZ_CreateTessaroEx(streamType, 0);
    if (handle != 0) {
        run.created = true;
        Feed(handle, bytes, &run.results, run.frames);
        run.counts = watch.Counts();
        watch.StopFailing();
        TZ_ClearBuffer(handle);
        Feed(handle, bytes, nullptr, run.again);
        TZ_Destroy(handle);
    } else {
        run.counts = watch.Counts();
    }
    run.liveAfterDestroy = watch.Counts().live;
    return run;
}

Bytes GoodBodies(const Frames& frames)
{
    return Join(
        {JoinBodies(GoodFrames(frames, TZ_FRAME_VIDEO)), JoinBodies(GoodFrames(frames, TZ_FRAME_AUDIO))});
}

// A program stream whose payload could not be gathered whole hands the frame out short. And one taken up
// inside a packet, after the kept input was dropped, cannot tell a pack that a payload holds, as the test
// streams' audio does, from a real one.
bool MayMisdescribeAFrame(const Format& format)
{
    constexpr std::string_view kMisdescribing[] = {"Kvps", "PsH264", "PsMpeg4", "Wav"};
    return std::ranges::find(kMisdescribing, std::string_view(format.name)) != std::end(kMisdescribing);
}

class StreamAllocation : public testing::TestWithParam<Format> {};

TEST_P(StreamAllocation, FailsWithTheCodeForMemoryOrLosesFramesAndRecovers)
{
    const Format& format = GetParam();
    const Bytes bytes = format.make().bytes;
    RunStream(format.streamType, bytes, 0);  // what is made once for the whole program
    const StreamRun whole = RunStream(format.streamType, bytes, 0);
    ASSERT_TRUE(whole.created);
    ASSERT_EQ(whole.liveAfterDestroy, 0);
    const Bytes wholeBodies = GoodBodies(whole.again);

    for (const uint64_t failAt : AllocationsToFail(whole.counts.calls)) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " of " << whole.counts.calls);
        const StreamRun run = RunStream(format.streamType, bytes, failAt);
        ASSERT_TRUE(run.counts.failed);
        EXPECT_EQ(run.liveAfterDestroy, 0) << "bytes leaked";
        if (!run.created) {
            continue;
        }
        ASSERT_EQ(run.results.size(), whole.results.size());
        for (size_t n = 0; n < run.results.size(); ++n) {
            EXPECT_TRUE(run.results[n] == whole.results[n] || run.results[n] == TZ_ERR_OUT_OF_MEMORY)
                << "block " << n << " gave " << run.results[n];
        }
        if (!MayMisdescribeAFrame(format)) {
            EXPECT_TRUE(IsSubsequence(GoodFrames(run.frames, TZ_FRAME_VIDEO),
                                      GoodFrames(whole.frames, TZ_FRAME_VIDEO)));
            EXPECT_TRUE(IsSubsequence(GoodFrames(run.frames, TZ_FRAME_AUDIO),
                                      GoodFrames(whole.frames, TZ_FRAME_AUDIO)));
        }
        EXPECT_TRUE(GoodBodies(run.again) == wholeBodies) << "not recovered";
        if (HasFailure()) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, StreamAllocation, testing::ValuesIn(FormatsOn(TZ_PARSE_STREAM)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
