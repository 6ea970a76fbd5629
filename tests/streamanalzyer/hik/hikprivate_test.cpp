/*
 * Builds small HIK private streams from a file header, group headers and blocks, and checks the
 * frames that the parser reports. In each stream a group header stands in front of the blocks it
 * counts, while the file header may be absent, as in the last test. Parse feeds everything 5 bytes
 * at a time, so the headers arrive in pieces.
 */
#include "support/writers/hikprivate.h"

#include <gtest/gtest.h>

#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

constexpr uint16_t kAudio = 0x1001;
constexpr uint16_t kIPicture = 0x1003;
constexpr uint32_t kCif = 0x1001;

// With the long start code in front the reported body is this payload alone; the second test
// covers a payload without one.
const Bytes kPicture = Join({FromHex("00 00 00 01 65"), Filler(100)});

// An empty group behind the stream lets its last one out.
Frames Parse(const Bytes& bytes)
{
    return ParseStream(TZ_STREAM_HIK_PRIVATE, Join({bytes, HikGroupHeader(0, kCif)}), 5);
}

TEST(HikPrivate, ResolvesThePictureSizeWithTheFilesStandard)
{
    // An empty list of heights means that no frame comes out. In the last case the resolution is
    // the size itself: 720 << 16 | 1280 holds the height in its upper half.
    const struct {
        uint16_t standard;
        uint32_t resolution;
        Ints heights;
    } kCases[] = {
        {0x1002, 0x1003, {480}}, {0x1001, 0x1008, {384}}, {0x1001, 0x1006, {}}, {0, 720 << 16 | 1280, {720}}};
    for (const auto& [standard, resolution, heights] : kCases) {
        const Frames frames = Parse(Join(
            {HikFileHeader("4HKH", standard), HikGroupHeader(1, resolution), HikBlock(kIPicture, kPicture)}));
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::height), heights) << resolution;
    }

    Bytes fileHeader = HikFileHeader();
    std::ranges::copy(FromHex("02 03 02 20"), &fileHeader[8]);
    std::ranges::copy(FromHex("02 10 00 00"), &fileHeader[28]);
    EXPECT_EQ(
        Parse(Join({fileHeader, HikGroupHeader(1, kCif), HikBlock(kIPicture, kPicture)})).at(0).info.width,
        176);
}

TEST(HikPrivate, DescribesEachKindOfBlock)
{
    const Bytes bareBlock = HikBlock(kIPicture, Filler(50));
    const Frames frames =
        Parse(Join({HikFileHeader("4MSH", 0x1001, 0x1012), HikGroupHeader(3, kCif, 70), bareBlock,
                    HikBlock(0x2001, Filler(10)), HikBlock(kAudio, Filler(80))}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameType),
              (Ints{TZ_FRAME_VIDEO, TZ_FRAME_NONE, TZ_FRAME_AUDIO}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::encodeType), (Ints{TZ_VIDEO_MPEG4, 0, TZ_AUDIO_G722}));
    // The group header is written with 70 and the block that is neither video nor audio gets 71,
    // while video and audio each count from 1 on their own.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{1, 71, 1}));
    EXPECT_EQ(frames[0].body, bareBlock) << "a payload without a long start code keeps its header";
    EXPECT_TRUE(frames[1].data.empty());
    const TZ_FRAME_INFO& audio = frames[2].info;
    EXPECT_EQ((Ints{audio.samplesPerSec, audio.bitsPerSample, audio.channels, audio.audioExtRate,
                    audio.frameRate, audio.day}),
              (Ints{8000, 16, 1, 24000, 25, 29}));
}

TEST(HikPrivate, SearchesPastABlockThatCannotBeTrue)
{
    // The group is written with a count of 1, yet the good block behind the refused one must still
    // be reported.
    Bytes oversized = HikBlock(kIPicture, Filler(30));
    oversized[19] = 0x10;
    const Frames frames =
        Parse(Join({HikGroupHeader(1, 0xFFFF7FFF), oversized, HikBlock(kIPicture, kPicture)}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, kPicture);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
