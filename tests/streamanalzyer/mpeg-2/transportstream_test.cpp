/*
 * Feeds hand-built transport stream packets to the parser and checks the bodies, time stamps,
 * rates and audio labels of the frames that come out. Most tests wrap payloads with Unit and pass
 * them to Demux, which puts tables in front and closing units behind, because a unit is let out
 * when the next one on its PID begins. Tests that depend on block size or on parser state between
 * feeds call ParseStream or StreamHost directly. The last test parses recordings and compares
 * their decoded pictures and sound with a decode of the original bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"
#include "support/writers/mpeg2.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

constexpr uint16_t kPid = 0x100;
constexpr uint16_t kOtherPid = 0x101;

// The PES header carries kVideoId even when the PID is mapped as audio, so the codecs that the
// tests expect follow from the stream type in the map. Without a pts the frame reports time stamp
// 0.
Bytes Unit(const Bytes& payload, Pts pts = {}, uint16_t pid = kPid)
{
    return TsPackets(pid, Pes(kVideoId, payload, pts));
}

// Ends with the start of a unit on each PID, which lets the ones before it out.
Frames Demux(const std::vector<MapStream>& streams, const Bytes& packets)
{
    // The empty units end what came before them and add no frame of their own, so frame counts in
    // the tests cover the given packets alone.
    return ParseStream(TZ_STREAM_TS,
                       Join({TsTables(streams), packets, Unit({}), Unit({}, {}, kOtherPid), TsNullPacket()}));
}

TEST(TransportStream, JoinsParameterSetsToTheNextPicture)
{
    const Bytes slice = H264FieldSlice({TZ_SUBTYPE_I});
    const Frames frames =
        Demux({{kH264Type, kPid}}, Join({Unit(H264FieldHeaders(), 9000), Unit(slice, 18000)}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, Join({H264FieldHeaders(), slice}));
    // The joined frame keeps the time of the unit that opened it: 9000 ticks of the 90 kHz clock
    // are 100 ms, where the slice's own 18000 would give 200.
    EXPECT_EQ(frames[0].info.timeStamp, 100);
    EXPECT_EQ(frames[0].info.width, 352);
}

TEST(TransportStream, EstimatesTheRateFromTheStepAfterAKeyFrame)
{
    const Clip clip = H264Clip();
    const Bytes& key = clip[0].bytes;
    const Bytes& predicted = clip[1].bytes;
    const Frames frames =
        Demux({{kH264Type, kPid}}, Join({Unit(predicted), Unit(key), Unit(key, 0), Unit(predicted, 1800),
                                         Unit(key, 4803), Unit(key, 0), Unit(key, 0xF0000000)}));
    // Before any key frame the rate is 0, and a key frame without a time gets 25. The step from 0
    // to 1800 gives 90000 / 1800 = 50, and 1800 to 4803 gives 90000 / 3003, cut to 29. The step
    // back to 0 and the huge leap after it leave 29 in place.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), (Values{0, 25, 50, 50, 29, 29, 29}));
    // 0xF0000000 ticks do not fit a signed 32-bit integer, but divided by 90 they give 44739242
    // ms, which does.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), (Values{0, 0, 0, 20, 53, 0, 44739242}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Values{1, 2, 3, 4, 5, 6, 7}));

    const Bytes mpeg2 = LoadClip("es/small.m2v")[0].bytes;
    // The 1800 ticks that meant 50 for H.264 above leave MPEG-2 at 25.
    EXPECT_EQ(Column(Demux({{kMpeg2Type, kPid}}, Join({Unit(mpeg2, 0), Unit(mpeg2, 1800)})),
                     &TZ_FRAME_INFO::frameRate),
              (Values{25, 25}));
}

// A step of one tick after the key frame would say 90000 frames a second for its whole group.
TEST(TransportStream, TakesTheRateThatTheLayerStatesUntilAStepIsPlausible)
{
    const Bytes key = FromHex(
        "00 00 01 B0 03 00 00 01 B5 09 00 00 01 00 00 00 01 20 00 BC 04 06 C5 D4 C3 07 D3 04 04 0C 14 63 "
        "00 00 01 B6 10 00");  // Xvid's headers, 30000 / 1001 by a fixed rate
    // The top two bits after 00 00 01 B6 hold the picture's coding type: 0x10 starts with 00, an
    // intra picture, and 0x50 with 01, a predicted one.
    const Bytes predicted = FromHex("00 00 01 B6 50 00");
    const Frames frames =
        Demux({{kMpeg4Type, kPid}}, Join({Unit(key, 3000), Unit(predicted, 3001), Unit(predicted, 6004),
                                          Unit(FromHex("00 00 01 B6 10 00"), 9007), Unit(predicted, 12010)}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Values{0, 1, 1, 0, 1}));
    // Parentheses make this five copies of 29; braces would make a list of the two numbers.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), Values(5, 29));
}

TEST(TransportStream, DescribesAudioByItsStreamType)
{
    const struct {
        uint8_t type;
        const char* payload;
        Values codecRateChannels;
    } cases[] = {
        {kAacType, "FF F1 64 80 01", {TZ_AUDIO_AAC, 12000, 2}},
        {kAacType, "FF F1 75 80 01", {TZ_AUDIO_AAC, 16000, 6}},
        {kAacType, "FF F1 64", {TZ_AUDIO_AAC, 16000, 1}},
        {0x04, "FF F1 64 80 01", {TZ_AUDIO_MP2, 16000, 1}},
        {kG711AType, "D5", {TZ_AUDIO_G711A, 8000, 1}},
        {0x81, "0B 77", {-1, 16000, 1}},
    };
    for (const auto& [type, payload, expected] : cases) {
        const Frames frames = Demux({{0x06, kOtherPid, FromHex("6A 01 00")}, {type, kPid}},
                                    Join({Unit(Filler(9), {}, kOtherPid), Unit(FromHex(payload))}));
        // The type 0x06 stream is listed first and carries a unit too, yet it must yield no frame.
        ASSERT_EQ(frames.size(), 1u) << payload;
        const TZ_FRAME_INFO& info = frames[0].info;
        EXPECT_EQ((Values{info.encodeType, info.samplesPerSec, info.channels}), expected) << payload;
        EXPECT_EQ((Values{info.frameType, info.streamType, info.audioExtRate}),
                  (Values{TZ_FRAME_AUDIO, TZ_STREAM_TS, 16000}));
    }
}

TEST(TransportStream, LabelsEachAudioPidWithItsOwnCodec)
{
    // An AC-3 sync frame would read as ADTS with 96000 Hz and 7 channels.
    const Bytes aac = FromHex("FF F1 4C 40 1B 7F FC DE");
    const Bytes ac3 = FromHex("0B 77 F7 D7 4C 40 2F 84");
    const Frames frames =
        Demux({{kAacType, kPid}, {0x81, kOtherPid}},
              Join({Unit(aac, 0), Unit(ac3, 0, kOtherPid), Unit(aac, 1920), Unit(ac3, 2090, kOtherPid)}));
    std::vector<Values> described;
    for (const Frame& frame : frames) {
        // The first body byte, 0xFF or 0x0B, shows which PID the data came from, so a label put on
        // the wrong stream is caught.
        described.push_back(
            {frame.info.encodeType, frame.info.samplesPerSec, frame.info.channels, frame.body[0]});
    }
    EXPECT_EQ(described, (std::vector<Values>{{TZ_AUDIO_AAC, 48000, 1, 0xFF},
                                              {-1, 16000, 1, 0x0B},
                                              {TZ_AUDIO_AAC, 48000, 1, 0xFF},
                                              {-1, 16000, 1, 0x0B}}));
}

TEST(TransportStream, NeverMixesTwoPids)
{
    const Bytes one = Unit(Filler(900, 1));
    const Bytes other = Unit(Filler(900, 2), {}, kOtherPid);
    ByteWriter interleaved;
    // Both units have equal payload lengths and so equal packet counts; the loop relies on that,
    // as it indexes other by the size of one.
    for (size_t at = 0; at < one.size(); at += 188) {
        interleaved.Add(std::span(&one[at], 188)).Add(std::span(&other[at], 188));
    }
    const Bytes packets = interleaved.Take();
    for (const uint8_t type : {kMpeg4Type, kG711AType}) {
        const Frames frames = Demux({{type, kPid}, {type, kOtherPid}}, packets);
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameBodyLen), (Values{900, 900}));
        EXPECT_EQ(JoinBodies(frames), Join({Filler(900, 1), Filler(900, 2)}));
    }
}

TEST(TransportStream, FollowsTheLastMapAndDropsAFrameThatItTore)
{
    const Bytes ours = TsTables({{kG711AType, kPid}});
    const Bytes theirs = TsTables({{kG711AType, kOtherPid}}, 1);
    const Bytes more = TsPackets(kPid, Filler(5), false);
    const Frames frames = Demux({}, Join({ours, Unit(Filler(10)), theirs, ours, more,  //
                                          Unit(Filler(20)), theirs, more, ours, more,  //
                                          Unit(Filler(30)), Unit(Filler(40), {}, kOtherPid)}));
    // Unit 10 survives the switch to theirs and back, since no packet of kPid fell in between, and
    // grows by 5 to 15. Unit 20 loses a piece while theirs is in force and is dropped whole. Unit
    // 40 lies on a PID that the last map does not name.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameBodyLen), (Values{15, 30}));

    ByteWriter wandering;
    for (uint16_t pid = 0x200; pid < 0x240; ++pid) {
        wandering.Add(TsTables({{kG711AType, pid}})).Add(Unit({1}, {}, pid)).Add(Unit({2}, {}, pid));
    }
    // Each of the 64 maps names a new PID. The second unit there lets out the first, and is itself
    // lost when the next map abandons the PID while it is still open.
    EXPECT_EQ(JoinBodies(Demux({}, wandering.Take())), Bytes(0x40, 1));
}

// A muxer may write the tables with the first picture only, behind the sound that came sooner.
TEST(TransportStream, ReadsThePacketsBeforeTheFirstMapAsItNamesThem)
{
    const Bytes tables = TsTables({{kG711AType, kPid}});
    const Bytes late = Join({tables, Unit(Filler(5, 4)), Unit({}), TsNullPacket()});
    const Bytes early = Join(
        {Unit(Filler(300, 1)), TsNullPacket(), Unit(Filler(10, 2), {}, kOtherPid), Unit(Filler(300, 3))});
    // One byte at a time, one packet at a time and all at once must give the same result, so the
    // early packets may not depend on how the input is cut.
    for (const size_t block : {size_t{1}, size_t{188}, kWhole}) {
        EXPECT_EQ(JoinBodies(ParseStream(TZ_STREAM_TS, Join({early, late}), block)),
                  Join({Filler(300, 1), Filler(300, 3), Filler(5, 4)}))
            << block;
    }

    // Of more, the latest 128 KiB are kept, and the unit that they begin within is lost.
    const Bytes flood = Unit(Filler(200 * 1024));
    EXPECT_EQ(JoinBodies(ParseStream(TZ_STREAM_TS, Join({flood, Unit(Filler(9, 6)), late}))),
              Join({Filler(9, 6), Filler(5, 4)}));
}

TEST(TransportStream, AUnitNeedsAWholePesHeader)
{
    const Bytes sound = Filler(300);
    const Bytes packets =
        Join({TsPackets(kPid, Join({FromHex("00 00 01 65"), sound}), false), TsPackets(kPid, sound),
              TsPackets(kPid, FromHex("00 00 01 C0 00 00 80 00 09 FF")),
              TsPackets(kPid, Pes(kAudioId, sound, 9000, 250), true, 3)});
    const Frames frames = Demux({{kG711AType, kPid}}, packets);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, sound);
    EXPECT_EQ(frames[0].info.timeStamp, 100);
}

TEST(TransportStream, DropsAUnitThatNeverEnds)
{
    StreamHost host(TZ_STREAM_TS);
    host.Feed(Join({TsTables({{kG711AType, kPid}}), Unit({1})}));
    const Bytes more = TsPackets(kPid, Filler(1 << 20), false);
    Values failures;
    for (int i = 0; i < 34; ++i) {
        host.Feed(more);
        failures.push_back(host.Failure());
    }
    // The overflow is reported for a single feed; the continuation packets after it must not start
    // collecting again and fail a second time.
    EXPECT_EQ(std::ranges::count(failures, TZ_ERR_BUFFER_OVERFLOW), 1);
    // Unit 2 is let out by unit 3, which itself stays held, so parsing has recovered at the next
    // unit start.
    EXPECT_EQ(JoinBodies(host.Feed(Join({Unit({2}), Unit({3}), TsNullPacket()}))), Bytes{2});
}

// The fixture is given twice, so that the frames held back are those of the repeat.
TEST(MuxedStreams, DecodeToTheSamePicturesAndSound)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    const struct {
        const char* name;
        const char* video;
        const char* audio;
    } cases[] = {{"h264.ts", "h264", "aac"},       {"h265.ts", "hevc", nullptr},
                 {"mpeg2.ts", "mpegvideo", "mp3"}, {"mpeg4.ts", "m4v", nullptr},
                 {"dvd.vob", "mpegvideo", "mp3"},  {"mpeg1.mpg", "mpegvideo", "mp3"}};
    for (const auto& [name, videoFormat, audioFormat] : cases) {
        SCOPED_TRACE(name);
        const std::string path = std::string("mpeg-2/") + name;
        const Bytes stream = ReadData(path);
        const Frames frames = ParseStream(TZ_STREAM_UNKNOWN, Join({stream, stream}), 1400);
        Frames video = GoodFrames(frames, TZ_FRAME_VIDEO);
        // The stream went in twice, so the list is cut to the picture count of one pass.
        video.resize(LoadClip(path).size());
        EXPECT_EQ(DecodePictures(JoinBodies(video), videoFormat), DecodePictures(stream));
        // Every recording runs at 25 pictures a second, and most reorder them.
        EXPECT_EQ(Column(video, &TZ_FRAME_INFO::frameRate), Values(video.size(), 25));
        if (audioFormat) {
            Frames audio = GoodFrames(frames, TZ_FRAME_AUDIO);
            // With the last frame held back, n frames a pass come out as 2n - 1, and rounding up
            // restores n: 19 gives 10.
            audio.resize((audio.size() + 1) / 2);
            EXPECT_TRUE(DecodeSamples(JoinBodies(audio), audioFormat) == DecodeSamples(stream));
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
