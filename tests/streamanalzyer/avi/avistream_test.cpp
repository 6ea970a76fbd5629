#include <gtest/gtest.h>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

Frames Parse(std::initializer_list<Bytes> chunks)
{
    const Bytes stream = Join({Join(chunks), RiffChunk("JUNK", {})});
    const Frames frames = ParseStream(TZ_STREAM_AVI, stream);
    EXPECT_EQ(ParseStream(TZ_STREAM_AVI, stream, 1), frames);
    return frames;
}

const Bytes kSound = RiffChunk("01wb", Filler(33));

TEST(Avi, DescribesVideoByItsHeaderAndItsPayload)
{
    const Bytes h264 = H264Clip()[0].bytes;
    const Bytes mpeg4 = Mpeg4Clip()[0].bytes;
    const struct {
        const char* fourCC;
        Bytes payload;
        Values codecWidthRateStatusSeq;
    } cases[] = {
        {"x264", h264, {TZ_VIDEO_H264_ALT, 176, 25, 0, 1}},
        {"abcd", h264, {TZ_VIDEO_H264_ALT, 176, 25, 0, 1}},
        {"abcd", mpeg4, {TZ_VIDEO_MPEG4, 176, 25, 0, 1}},
        {"DIVX", FromHex("000001B6 10 60"), {TZ_VIDEO_MPEG4, 320, 29, 0, 1}},
        {"MJPG", h264, {TZ_VIDEO_JPEG, 320, 29, 0, 1}},
        {"WMV2", Filler(9), {TZ_VIDEO_WMV2, 320, 29, 0, 1}},
        {"H264", Filler(9), {TZ_VIDEO_H264_ALT, 0, 0, TZ_STATUS_BODY_CHECK, 0}},
    };
    for (const auto& [fourCC, payload, expected] : cases) {
        const Frames frames = Parse({AviHeaderList(fourCC), RiffChunk("00dc", payload)});
        ASSERT_EQ(frames.size(), 1u) << fourCC;
        const TZ_FRAME_INFO& info = frames[0].info;
        EXPECT_EQ((Values{info.encodeType, info.width, info.frameRate, info.valid, info.frameSeq}), expected)
            << fourCC;
    }
}

// The bits are those that the format states, whatever the stream header's sample size. Sound of a stream
// without a header is taken for 16-bit PCM, 8000 Hz, mono.
TEST(Avi, DescribesSoundByItsFormatAlone)
{
    const std::pair<WaveFields, Values> cases[] = {
        {{1, 2, 4, 16}, {TZ_AUDIO_PCM16, 11025, 2, 16}},
        {{1, 6, 18, 24}, {TZ_AUDIO_PCM16, 11025, 6, 24}},
        {{1, 0, 4, 16}, {TZ_AUDIO_PCM16, 11025, 0, 16}},
        {{12, 1, 4, 16}, {TZ_AUDIO_WAVE_12, 11025, 1, 16}},
        {{17, 1, 1024, 4}, {TZ_AUDIO_IMA_ADPCM, 11025, 1, 4}},
    };
    const auto describe = [](const TZ_FRAME_INFO& info) {
        return Values{info.encodeType, info.samplesPerSec, info.channels, info.bitsPerSample};
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(describe(Parse({AviHeaderList("H264", format), kSound}).at(0).info), expected);
    }
    EXPECT_EQ(describe(Parse({kSound}).at(0).info), (Values{TZ_AUDIO_PCM16, 8000, 1, 16}));
}

TEST(Avi, TheLastFrameOfAListOrSegmentIsWhole)
{
    const Bytes list = RiffList("LIST", "rec ", Join({RiffChunk("00dc", {}), kSound}));
    const Frames frames = Parse({kSound, list, list, RiffList("RIFF", "AVIX", list)});
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), Values(4, TZ_STATUS_OK));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Values{-1, 1, 1, 1}));
}

TEST(Avi, AFalseSizeCostsItsChunkAlone)
{
    for (const uint32_t size : {5u, 60u, 0x02000000u, 0xFFFFFFF8u}) {
        const Bytes damaged = ByteWriter().Text("00dc").U32LE(size).Add(Filler(20)).Take();
        const Frames frames = Parse({damaged, kSound, kSound});
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{TZ_STATUS_BAD_FRAME, 0, 0})) << size;
        EXPECT_EQ(frames.at(0).data, damaged);
    }
}

TEST(Avi, AFileWithoutAnIndexKeepsItsLastFrame)
{
    const Bytes header = AviHeaderList("H264");
    for (const size_t size : {33u, 34u}) {
        const Bytes last = RiffChunk("01wb", Filler(size));
        const Bytes bytes = Join({header, kSound, last});
        const TempFile file(bytes);
        const Frames frames = FileHost(file.Path(), {.streamType = TZ_STREAM_AVI}).frames;
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{0, 0})) << size;
        EXPECT_EQ(frames.at(1).body, Filler(size));
        EXPECT_EQ(ParseStream(TZ_STREAM_AVI, bytes).size(), 1u) << "a live stream may go on";

        file.Resize(bytes.size() - last.size() + 8 + size - 1);
        EXPECT_EQ(FileHost(file.Path(), {.streamType = TZ_STREAM_AVI}).frames.size(), 1u) << "cut off";
    }
}

TEST(Avi, NothingFollowsTheIndexOfAPlainFile)
{
    const Sample sample = WriteAvi(H264Clip(), "H264");
    StreamHost host;
    EXPECT_EQ(host.Feed(Join({sample.bytes, sample.bytes}), 5000).size(), 2 * sample.video.size());
    EXPECT_EQ(host.RemainSize(), 0u);
}

TEST(Avi, ClearingTheBufferEndsTheSkippingOfAnIndex)
{
    StreamHost host(TZ_STREAM_AVI);
    host.Feed(ByteWriter().Text("ix00").U32LE(100000).Add(kSound).Take());
    TZ_ClearBuffer(host.Handle());
    EXPECT_EQ(host.Feed(Join({kSound, kSound})).size(), 1u);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
