/*
 * Builds HIK program streams from packs, maps and packets, and checks how the parser turns them
 * into frames. A map describes the video packets behind it and opens a key frame; packets without
 * one become P or B frames that depend on the last map. Parse runs each stream whole and byte by
 * byte and demands equal frames, while the tests that look at timing, clearing or bounds drive a
 * StreamHost themselves.
 */
#include "support/writers/hikps.h"

#include <gtest/gtest.h>

#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

constexpr size_t kMiB = 1 << 20;
const Bytes kPayload = Filler(50);

// The order counts: the map has to precede the packet it describes.
Bytes Key(const HikPsMapFields& map = {.videoType = kHikPsMpeg4}, uint64_t pts = 0)
{
    return Join({HikPsPack(), map.Write(), HikPsPacket{.pts = pts}.Write(kPayload)});
}

Bytes Packed(const HikPsPacket& packet, const Bytes& payload = kPayload)
{
    return Join({HikPsPack(), packet.Write(payload)});
}

const Bytes kAudio = HikPsPacket{HikPsPacket::kAudio}.Write(kPayload);

Frames Parse(std::initializer_list<Bytes> units)
{
    const Frames whole = ParseStream(TZ_STREAM_HIK_PS, Join(units));
    EXPECT_EQ(ParseStream(TZ_STREAM_HIK_PS, Join(units), 1), whole);
    return whole;
}

TEST(HikPs, DescribesVideoByTheMap)
{
    // The rate is 90000 ticks divided by the period, cut to a whole number: 90000 / 3003 gives 29.
    // A period of 0, or of 1440001, just over 16 seconds, gives 25. In the descriptor 44 the size
    // 00A0 by 0091 is 160 by 145 and comes out as 160 by 144, and a width of 0 leaves the map's
    // 176 in force.
    const struct {
        HikPsMapFields map;
        Ints codecSizeRateDeinterlaceBFrames;
    } kCases[] = {
        {{0x02, 704, 576, true, 2, 3003}, {TZ_VIDEO_MPEG2, 704, 576, 29, 0, 2}},
        {{.videoType = 0xB0, .period = 0}, {TZ_VIDEO_HIK_PRIVATE, 176, 144, 25, 2, 0}},
        {{.videoType = 0x24, .period = 1440001}, {0, 176, 144, 25, 2, 0}},
        {{.videoType = 0x10, .moreVideoDescriptors = FromHex("4100 4408 00000000 00A0 0091")},
         {TZ_VIDEO_MPEG4, 160, 144, 25, 2, 0}},
        {{.videoType = 0x10, .moreVideoDescriptors = FromHex("4408 00000000 0000 0080 4202 0000")},
         {TZ_VIDEO_MPEG4, 176, 128, 25, 2, 0}},
    };
    for (const auto& [map, expected] : kCases) {
        const TZ_FRAME_INFO info = Parse({Key(map)}).at(0).info;
        EXPECT_EQ((Ints{info.encodeType, info.width, info.height, info.frameRate, info.deinterlace,
                        info.hikPsByte}),
                  expected);
    }
}

TEST(HikPs, DescribesAudioByTheMediaHeaderOrElseByTheMap)
{
    const auto audioOf = [](const Bytes& header) {
        // The 9 bytes in front make the parser search for the media header. The key frame is frame
        // 0, so the sound is frame 1.
        const TZ_FRAME_INFO info = Parse({Filler(9), header, Key(), kAudio}).at(1).info;
        return Ints{info.encodeType, info.samplesPerSec, info.bitsPerSample, info.channels,
                    info.audioExtRate};
    };
    EXPECT_EQ(audioOf(HikMediaHeader()), (Ints{TZ_AUDIO_G711A, 16000, 16, 2, 64000}));
    EXPECT_EQ(audioOf({}), (Ints{TZ_AUDIO_G711A, 8000, 8, 1, 64000}));
}

TEST(HikPs, PFramesRunTheClockOnAcrossAWrapOfTheTimeStamp)
{
    constexpr uint64_t kWrap = uint64_t{1} << 33;
    // The P frame lies 45000 + 45000 ticks behind the key frame across the wrap, which is one
    // second and moves the clock over midnight of a leap day. Time stamps are ticks / 90: 45000
    // gives 500. Audio takes the clock as it stands, and the next key frame sets it anew.
    const Frames frames = Parse({Key({kHikPsMpeg4}, kWrap - 45000), Packed({.pts = 45000}), kAudio, Key()});
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), (Ints{95443217, 500, 0, 0}));
    const auto clockOf = [&](size_t n) {
        const TZ_FRAME_INFO& info = frames.at(n).info;
        return Ints{info.year, info.month, info.day, info.hour, info.minute, info.second, info.millisecond};
    };
    EXPECT_EQ(clockOf(0), (Ints{2024, 2, 29, 23, 59, 59, 300}));
    EXPECT_EQ(clockOf(1), (Ints{2024, 3, 1, 0, 0, 0, 300}));
    EXPECT_EQ(clockOf(2), clockOf(1));
    EXPECT_EQ(clockOf(3), clockOf(0));
}

TEST(HikPs, ReportsFramesFromTheFirstMapOnAndOnlyTheAnnouncedBFrames)
{
    const Bytes p = Packed({});
    const Bytes b = Packed({.priority = false});
    const Bytes data = HikPsPacket{HikPsPacket::kPrivate}.Write(kPayload);
    // Dropped are the P frame and the audio ahead of the map, the B frame directly behind the key
    // frame, and the third B frame in a row, since the map announces two. Dropped frames use up no
    // number.
    const Frames frames =
        Parse({p, kAudio, Key({.videoType = kHikPsMpeg4, .bFrames = 2}), b, p, b, b, b, p, kAudio, b, data});
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameType),
              (Ints{1, 1, 1, 1, 1, TZ_FRAME_AUDIO, 1, TZ_FRAME_DATA}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Ints{0, 1, 2, 2, 1, 0, 2, 0}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{1, 2, 3, 4, 5, 1, 6, -1}));
}

TEST(HikPs, HoldsAnH264FrameUntilAWholePacketOfAnotherHasCome)
{
    const Bytes secondField = Filler(30, 2);
    const Bytes next = Packed({.pts = 3600});
    // The first two packets share time stamp 0 and form one body. The packet with 3600 belongs to
    // another frame, and its last byte releases the held one; Flush does not give out the frame
    // that is then waiting.
    const Bytes stream = Join({Key({kHikPsH264}), HikPsPacket{}.Write(secondField), next});
    StreamHost host(TZ_STREAM_HIK_PS);
    EXPECT_TRUE(host.Feed(std::span(stream).first(stream.size() - 1)).empty());
    const Frames frames = host.Feed(std::span(stream).last(1));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, Join({kPayload, secondField}));
    EXPECT_EQ(frames[0].info.frameSubType, TZ_SUBTYPE_I);
    EXPECT_TRUE(host.Flush().empty());
}

TEST(HikPs, DamageCostsTheUnfinishedFrameAndSpoilsNoOther)
{
    const Bytes unfinished = Packed({.ends = false}, Filler(20, 3));
    // Each piece of damage meets a frame that is still open. The last one is a map whose
    // descriptor claims 5 bytes and has 1, so its width of 1 must not replace 176.
    const Bytes kDamage[] = {
        Filler(33),
        FromHex("000001BA 21000100 01800001 FFFF"),  // a pack of MPEG-1
        FromHex("000001E0 0004 8800 02 FF"),         // shorter than its header
        FromHex("000001BC 0401"),
        HikPsMapFields{.width = 1, .moreVideoDescriptors = FromHex("41 05 00")}.Write(),
    };
    for (const Bytes& damage : kDamage) {
        const Frames frames = Parse({Key(), unfinished, damage, kAudio, Packed({})});
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1].body, kPayload);
        EXPECT_EQ(frames[1].info.width, 176);
    }
}

TEST(HikPs, SkipsOtherUnitsAndGoesOnBehindAProgramEnd)
{
    // The padding unit's 14 bytes are a complete video packet (4 + 2 + 8), which would come out as
    // a frame if the parser searched the padding instead of stepping over it.
    const Bytes padding = Join({FromHex("000001BE 000E"), FromHex("000001E0 0008 8800 00 0102030405")});
    EXPECT_EQ(JoinBodies(Parse({Key(), padding, FromHex("000001B9"), Key()})), Join({kPayload, kPayload}));
}

TEST(HikPs, AFrameCutOffByClearBufferIsDropped)
{
    const Bytes cut = Packed({}, Filler(100, 3));
    StreamHost host(TZ_STREAM_HIK_PS);
    host.Feed(Join({Key(), Packed({.ends = false}), Bytes(cut.begin(), cut.end() - 10)}));
    TZ_ClearBuffer(host.Handle());
    // The first packet continues a frame whose start was cleared, so it yields nothing. The second
    // needs no new map: the one from before the clearing still holds.
    const Frames frames = host.Feed(Join({Packed({.starts = false}), Packed({})}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, kPayload);
}

TEST(HikPs, FramesComeOutWholeUpToTheLibrarysBound)
{
    const Bytes large = Noise(11 * kMiB);
    StreamHost host(TZ_STREAM_HIK_PS);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes.
    EXPECT_TRUE(host.Feed(Join({Key(), Packed({}, large)})).at(1).body == large);
    EXPECT_EQ(host.Failure(), TZ_SUCCESS);

    // The small frame behind the 33 MiB one shows that parsing goes on after the overflow,
    // although the failure stays readable.
    const Frames frames = host.Feed(Join({Packed({}, Bytes(33 * kMiB, 0xC0)), Packed({})}), kMiB);
    EXPECT_EQ(host.Failure(), TZ_ERR_BUFFER_OVERFLOW);
    EXPECT_TRUE(JoinBodies(frames) == kPayload);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
