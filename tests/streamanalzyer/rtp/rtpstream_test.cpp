/*
 * Sends RTP packets to the parser one at a time and checks the frames it rebuilds from them.
 * Receiver is both the sender, which numbers and stamps the packets, and the sink that collects
 * the frames. The settings go in before the first packet, and a test then sends payloads, raises
 * the sequence number to feign a loss, or passes a whole packet of its own to Put.
 */
#include "streamanalzyer/rtp/rtpstream.h"

#include <gtest/gtest.h>

#include "support/clips.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

constexpr uint8_t kPayloadType = 96;
constexpr bool kMarker = true;

class Receiver final : public IFrameCallBack {
public:
    explicit Receiver(int32_t encodeType)
    {
        // Packets of another payload type are refused. Type 96 is the 60 in the packets written
        // out as hex.
        stream.SetParam("rtp_payload_type", kPayloadType);
        stream.SetParam("rtp_encode_type", encodeType);
    }

    Result Put(const Bytes& packet)
    {
        m_data.SetData(packet);
        return stream.ParseData(m_data, *this);
    }

    Result Send(const Bytes& rest, bool marker = false, uint8_t flags = 0x80)
    {
        ByteWriter packet;
        // Writes the fixed header of 12 bytes: flags, the payload type with the marker in its top
        // bit, sequence number, time stamp and a source of 1. The default flags, 0x80, mean
        // version 2 and nothing optional.
        packet.U8(flags).U8(kPayloadType + (marker ? 0x80 : 0)).U16BE(sequence++).U32BE(timeStamp).U32BE(1);
        return Put(packet.Add(rest).Take());
    }

    CRTPStream stream;
    Frames frames;
    // Starts at the highest value, so the second packet of each receiver has the number 0 and the
    // wrap must not count as a gap.
    uint16_t sequence = 0xFFFF;
    uint32_t timeStamp = 0;

private:
    void OnFrame(const TZ_FRAME_INFO& frame) override { frames.emplace_back(frame); }

    CLogicData m_data;
};

// Cuts a file of packets that stand end to end without lengths. Each packet repeats the source id
// at offset 8, so the next packet starts 8 bytes before the next match: a match at 1408 means a
// packet at 1400. This needs an id that does not turn up in a payload.
Frames Receive(int32_t encodeType, std::string_view name)
{
    constexpr ptrdiff_t kSsrcOffset = 8;
    const Bytes file = ReadData(name);
    Receiver receiver(encodeType);
    receiver.stream.SetParam("rtp_discard_flag", 1);
    for (auto at = file.begin(); at != file.end();) {
        const auto ssrc =
            std::search(at + kSsrcOffset + 1, file.end(), &file[kSsrcOffset], &file[kSsrcOffset + 4]);
        const auto next = ssrc == file.end() ? ssrc : ssrc - kSsrcOffset;
        EXPECT_EQ(receiver.Put({at, next}), TZ_SUCCESS);
        at = next;
    }
    return receiver.frames;
}

TEST(Rtp, RebuildsWhatARealMuxerSent)
{
    const Frames mpeg4 = Receive(TZ_VIDEO_MPEG4, "muxed/m4v.rtp");
    const Frames h264 = Receive(TZ_VIDEO_H264_ALT, "muxed/h264.rtp");
    for (const Frames& frames : {mpeg4, h264}) {
        ASSERT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Values{0, 1, 1, 1, 1, 1, 0, 1}));
    }
    // Times count from the first packet in milliseconds: 3600 ticks of the 90 kHz video clock are
    // 40.
    EXPECT_EQ(Column(h264, &TZ_FRAME_INFO::timeStamp), (Values{0, 40, 80, 120, 160, 200, 240, 280}));
    EXPECT_EQ(Column(h264, &TZ_FRAME_INFO::encodeType), Values(8, TZ_VIDEO_H264));
    EXPECT_EQ(mpeg4[0].info.width, 176);

    // The muxer sends the parameter sets together in one aggregation packet.
    for (size_t i = 0; i < h264.size(); ++i) {
        EXPECT_TRUE(mpeg4[i].body == Mpeg4Clip()[i].bytes) << i;
        // Compares unit by unit, because start codes are not sent over RTP and the rebuilt ones
        // may differ in length from the source.
        EXPECT_EQ(SplitNalUnits(h264[i].body), SplitNalUnits(H264Clip()[i].bytes)) << i;
    }
}

TEST(Rtp, ParameterSetsWaitForASlice)
{
    Receiver receiver(TZ_VIDEO_H264);
    receiver.Send(FromHex("67 AA"));
    // The marker does not finish the frame here, because parameter sets without a slice are no
    // picture.
    receiver.Send(FromHex("68 BB"), kMarker);
    receiver.Send(FromHex("78 0002 67CC 0001 68 0009 65"));  // aggregated; the last size is false
    // This is a fragment of type 28. Its unit header is rebuilt from both bytes: 7C gives the
    // upper bits 60, 85 gives the start flag and type 5, together 65.
    receiver.Send(FromHex("7C 85 11"));
    // Too short to hold a fragment header, it adds nothing and does not break the unit.
    receiver.Send(FromHex("7C"));
    receiver.Send(FromHex("7C 45 22"), kMarker);
    ASSERT_EQ(receiver.frames.size(), 1u);
    // The 65 appears once, from the fragments. The aggregated unit that claims 9 bytes but has one
    // is left out.
    EXPECT_EQ(receiver.frames[0].body,
              FromHex("00000001 67AA 00000001 68BB 00000001 67CC 00000001 68 00000001 65 11 22"));
}

TEST(Rtp, AGapDropsItsFrameOnlyOnRequest)
{
    // Any value but 0 asks for the drop, as 7 shows. The dropped frame still uses up the number 2.
    for (const auto& [discard, numbers] : {std::pair(0, Values{1, 2, 3}), std::pair(7, Values{1, 3})}) {
        Receiver receiver(TZ_VIDEO_H264);
        receiver.stream.SetParam("rtp_discard_flag", discard);
        receiver.Send(FromHex("65 88"), kMarker);
        receiver.Send(FromHex("5C 81 11"));  // its sequence number is 0
        // Number 1 is lost, so the end of the unit arrives as 2 right behind 0.
        ++receiver.sequence;
        receiver.Send(FromHex("5C 41 33"), kMarker);
        receiver.Send(FromHex("41 9A"), kMarker);
        EXPECT_EQ(Column(receiver.frames, &TZ_FRAME_INFO::frameSeq), numbers);
        EXPECT_EQ(receiver.frames.back().body, FromHex("00000001 41 9A"));
    }
}

TEST(Rtp, AUnitThatLostItsFirstFragmentSpoilsOnlyItsOwnFrame)
{
    const auto lose = [](Receiver& receiver) { ++receiver.sequence; };
    const struct {
        int discard;
        Values numbers;
        Values statuses;
    } kCases[] = {{0, {1, 2, 3, 4}, {0, 2, 2, 0}}, {1, {1, 4}, {0, 0}}};
    for (const auto& [discard, numbers, statuses] : kCases) {
        Receiver receiver(TZ_VIDEO_H264);
        receiver.stream.SetParam("rtp_discard_flag", discard);
        receiver.Send(FromHex("65 88"), kMarker);
        receiver.Send(FromHex("41 AA"));
        lose(receiver);
        // The fragment header 01 has neither the start flag 80 nor the end flag 40, so the unit it
        // belongs to cannot be rebuilt.
        receiver.Send(FromHex("5C 01 22"));
        receiver.Send(FromHex("5C 41 33"), kMarker);
        lose(receiver);
        receiver.Send(FromHex("5C 01 44"));
        receiver.Send(FromHex("5C 41 55"), kMarker);
        receiver.Send(FromHex("41 9A"), kMarker);
        EXPECT_EQ(Column(receiver.frames, &TZ_FRAME_INFO::frameSeq), numbers) << discard;
        EXPECT_EQ(Column(receiver.frames, &TZ_FRAME_INFO::valid), statuses) << discard;
        EXPECT_EQ(receiver.frames.back().body, FromHex("00000001 41 9A")) << discard;
        if (discard == 0) {
            // The unit that arrived whole before the loss is kept. The third frame had nothing but
            // orphaned fragments, so its body is empty.
            EXPECT_EQ(receiver.frames[1].body, FromHex("00000001 41 AA"));
            EXPECT_TRUE(receiver.frames[2].body.empty());
        }
    }
}

TEST(Rtp, EveryAudioPacketIsAFrame)
{
    // The second start makes the 32-bit time stamp wrap: 0xFFFFFF00 + 8000 becomes 7744, yet the
    // distance is still 8000 ticks.
    for (const uint32_t first : {0u, 0xFFFFFF00u}) {
        Receiver receiver(TZ_AUDIO_G711U);
        receiver.stream.SetParam("rtp_audio_sample", 8000);
        receiver.stream.SetParam("rtp_audio_channels", 2);
        receiver.stream.SetParam("rtp_channel_count", 4);
        receiver.stream.SetParam("rtp_channel_id", 3);
        for (const uint32_t ticks : {0u, 8000u, 0x80000000u}) {
            receiver.timeStamp = first + ticks;
            // No packet carries the marker, so each must become a frame without it.
            receiver.Send(Filler(160));
        }
        // At 8000 ticks a second, 8000 ticks are 1000 ms and 0x80000000 ticks are 2147483648 / 8 =
        // 268435456 ms.
        EXPECT_EQ(Column(receiver.frames, &TZ_FRAME_INFO::timeStamp), (Values{0, 1000, 268435456}));
        const TZ_FRAME_INFO& info = receiver.frames.at(0).info;
        EXPECT_EQ((Values{info.frameType, info.encodeType, info.samplesPerSec, info.channels,
                          info.maTotalChannels, info.maCurChannel}),
                  (Values{TZ_FRAME_AUDIO, TZ_AUDIO_G711U, 8000, 2, 4, 3}));
    }
}

TEST(Rtp, AJpegImageWaitsForItsFrameHeader)
{
    // The FFC0 lies inside the FFE1 segment, whose length of 11 covers it. Found by a mere search,
    // it would give an image of 1 by 1.
    const Bytes start = FromHex("FFD8 FFE1 000B FFC0 0011 08 0001 0001");
    // The real frame header: height 00F0 is 240 and width 0140 is 320.
    const Bytes rest = FromHex("FFC0 0011 08 00F0 0140 FFD9");
    Receiver receiver(TZ_VIDEO_JPEG);
    receiver.Send(start, kMarker);
    receiver.Send(rest, kMarker);
    receiver.Send(rest, kMarker);
    ASSERT_EQ(Column(receiver.frames, &TZ_FRAME_INFO::width), (Values{320, 320}));
    const TZ_FRAME_INFO& info = receiver.frames[0].info;
    EXPECT_EQ((Values{info.frameSubType, info.height, info.frameSeq}), (Values{TZ_SUBTYPE_STILL, 240, 0}));
    EXPECT_EQ(receiver.frames[0].body, Join({start, rest}));
}

TEST(Rtp, FindsThePayloadOrDiscardsTheFrame)
{
    // Flags B1 announce padding, an extension and one contributing source: skipping 4 bytes, then
    // 4 + 4, and cutting the 3 that the last byte states leaves 22. In the other rows there is no
    // payload, or a count or length reaches beyond the packet.
    const std::tuple<uint8_t, const char*, const char*> cases[] = {
        {0xB1, "C5C5C5C5 BEDE 0001 EEEEEEEE 22 0000 03", "11 22 33"},
        {0x80, "", "33"},
        {0x8F, "C5C5C5C5", "33"},
        {0x90, "BEDE FFFF 22", "33"},
        {0xA0, "22 FF", "33"},
    };
    for (const auto& [flags, rest, body] : cases) {
        Receiver receiver(TZ_ENCODE_NONE);
        receiver.Send({0x11});
        // A packet without a usable payload is no error for the caller, but it costs the frame the
        // 11 sent before it.
        EXPECT_EQ(receiver.Send(FromHex(rest), !kMarker, flags), TZ_SUCCESS);
        receiver.Send({0x33}, kMarker);
        EXPECT_EQ(receiver.frames.at(0).body, FromHex(body)) << rest;
        EXPECT_EQ(receiver.frames[0].info.frameType, TZ_FRAME_DATA);
    }
}

TEST(Rtp, RefusesForeignPackets)
{
    Receiver receiver(TZ_AUDIO_G711A);
    // Refused in turn: 11 bytes, one less than the header needs; version 1; payload type 97.
    EXPECT_EQ(receiver.Put(FromHex("80 60 0001 00000000 000000")), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(receiver.Put(FromHex("40 60 0001 00000000 00000000 11")), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(receiver.Put(FromHex("80 61 0001 00000000 00000000 11")), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(receiver.Send({0x22}), TZ_SUCCESS);
    EXPECT_EQ(JoinBodies(receiver.frames), Bytes{0x22});
}

TEST(Rtp, DropsAFrameThatNeverEnds)
{
    Receiver receiver(TZ_ENCODE_NONE);
    // Two halves come to more than kMaxFrameSize, while one alone fits.
    const Bytes half(kMaxFrameSize / 2 + 1);
    EXPECT_EQ(receiver.Send(half), TZ_SUCCESS);
    EXPECT_EQ(receiver.Send(half), TZ_ERR_BUFFER_OVERFLOW);
    // Still part of the dropped frame, so its marker only ends the dropping. The next packet gives
    // the first frame.
    receiver.Send({0x11}, kMarker);
    receiver.Send({0x22}, kMarker);
    EXPECT_EQ(JoinBodies(receiver.frames), Bytes{0x22});
}

TEST(Rtp, SettingsBelongToTheContainer)
{
    CRTPStream stream;
    const auto get = [&stream](std::string_view name) {
        int64_t value = -1;
        stream.GetParam(name, value);
        return value;
    };
    stream.SetParam("rtp_discard_flag", 1);
    // Before an encode type is set there is nothing to hold the flag, so it is lost.
    EXPECT_EQ(get("rtp_discard_flag"), -1);
    stream.SetParam("rtp_encode_type", TZ_VIDEO_H264);
    // The low 32 bits of this value are all zero, so it must be tested as 64 bits to count as set.
    stream.SetParam("rtp_discard_flag", int64_t{1} << 32);
    EXPECT_EQ(get("rtp_discard_flag"), 1);
    stream.SetParam("rtp_encode_type", TZ_AUDIO_AAC);
    // A new encode type starts again with the default settings.
    EXPECT_EQ(get("rtp_discard_flag"), 0);
    EXPECT_EQ(get("rtp_encode_type"), TZ_AUDIO_AAC);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
