/*
 * Builds RealMedia files from headers, chunks and packets, and checks the frames that the parser
 * makes of them. Parse puts the parts together and serves most tests; the last one drives a host
 * itself, to see how much input is held back. In the packets, stream 0 carries the video and
 * stream 1 the sound.
 */
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/writers/realmedia.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

// Parses the parts twice, whole and in blocks of 5 bytes, so each test that uses it also proves
// that cuts inside a header do no harm.
Frames Parse(std::initializer_list<Bytes> parts)
{
    const Frames frames = ParseStream(TZ_STREAM_RM, Join(parts));
    EXPECT_EQ(ParseStream(TZ_STREAM_RM, Join(parts), 5), frames);
    return frames;
}

const Bytes kHeaders = RmHeaders(320, 240);
const Bytes kSound = RmPacket(1, Filler(30), 7);

TEST(RealMedia, DescribesAudioByTheVersionOfItsHeader)
{
    // Without its last byte the codec data is incomplete and is left out, but the rate, bits and
    // channels that stand before it still count.
    Bytes cutOff = RmAacHeader();
    cutOff.pop_back();
    const std::tuple<Bytes, Values, Bytes> cases[] = {
        {RmAacHeader(), {TZ_AUDIO_AAC, 22050, 16, 2}, FromHex("13 90")},
        {cutOff, {TZ_AUDIO_AAC, 22050, 16, 2}, {}},
        {FromHex("2E7261FD 0003"), {0, 8000, 16, 1}, {}},
        {FromHex("2E726100 0003"), {0, 0, 0, 0}, {}},
    };
    for (const auto& [header, expected, codecData] : cases) {
        const Frame frame = Parse({RmHeaders(320, 240, header), kSound}).at(0);
        const TZ_FRAME_INFO& info = frame.info;
        EXPECT_EQ((Values{info.encodeType, info.samplesPerSec, info.bitsPerSample, info.channels}), expected);
        EXPECT_EQ(frame.codecExtra, codecData);
    }
}

TEST(RealMedia, JoinsThePiecesOfAFrameAndChecksItsLength)
{
    const Picture large = {Noise(70000)};
    // The upper two bits of a packet's first byte give its kind: 40 is a whole frame, C0 a frame
    // with its length, 00 a piece, 80 the last piece. 4002 stands for the length 2, 4001 for the
    // offset 1. So BB is one byte short, EE has lost its beginning, and the last packet ends
    // inside its header.
    const Frames frames =
        Parse({kHeaders, RmVideoPackets(large, 40, 30000), RmPacket(0, FromHex("40 01 AA"), 70),
               RmPacket(0, FromHex("C0 4002 4000 01 BB"), 80),
               RmPacket(0, FromHex("00 01 4002 4000 01 CC"), 90), RmPacket(0, FromHex("40 01 DD"), 100),
               RmPacket(0, FromHex("80 01 4002 4001 02 EE"), 120), RmPacket(0, FromHex("80"), 160)});
    constexpr int32_t kBad = TZ_STATUS_BAD_FRAME;
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{0, 0, kBad, kBad, kBad, kBad}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), (Values{40, 70, 80, 100, 120, 160}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::encodeType), Values(6, TZ_VIDEO_RV40));
    // DD closes the frame that CC opened, so both leave as one bad frame with the time of DD, 100
    // and not 90.
    EXPECT_EQ(frames.at(3).body, FromHex("CC DD"));
    EXPECT_TRUE(JoinBodies(frames) == Join({large.bytes, FromHex("AA BB CC DD EE")}));
}

TEST(RealMedia, PassesOverWhatIsNoPacketOfItsStreams)
{
    // Three sound packets lie inside the foreign parts. A parser that searched there instead of
    // skipping by the size would find more than three frames.
    const Bytes decoys = Join({kSound, kSound, kSound});
    Bytes version1 = RmPacket(1, decoys);
    // Byte 1 is the low half of the packet's version.
    version1[1] = 1;
    for (const Bytes& other : {version1, RmPacket(2, decoys), RmChunk("INDX", decoys), Bytes(12),
                               FromHex("0000 000B 0001 00000000 0000"), Filler(3)}) {
        const Frames frames = Parse({kHeaders, kSound, other, kSound, kSound});
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameBodyLen), Values(3, 30)) << other.size();
    }
}

TEST(RealMedia, SkipsHeaderChunksWithoutKeepingThem)
{
    // The chunk holds a false DATA chunk and a sound packet, which must not be taken for the real
    // ones.
    const Bytes decoy = Join({Filler(50000), RmChunk("DATA", Bytes(8)), kSound});
    const Bytes withoutSize = ByteWriter().Text("PROP").At(10).Take();
    StreamHost host(TZ_STREAM_RM);
    EXPECT_EQ(host.Feed(Join({RmChunk("CONT", decoy), withoutSize, kHeaders, kSound}), 1000).size(), 1u);
    // The skipped chunk has over 50000 bytes, so it must be thrown away block by block as it
    // arrives.
    EXPECT_LT(host.PeakRemainSize(), 1000u);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
