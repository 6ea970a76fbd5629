/*
 * Builds MPEG program streams packet by packet and checks how the PS, VOB and KVPS readers cut
 * them into frames, time them and name their codecs. Payloads go through Pes into Pack, a map is
 * added where it should decide the types, and the records of ParseStream are compared with the
 * payloads. A PS picture is complete once the next one begins or the stream is flushed, while the
 * VOB and KVPS expectations leave out a last picture or pack that nothing follows. For some
 * recorded samples the decoded pictures are compared as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"
#include "support/writers/kvav.h"
#include "support/writers/mpeg2.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

const Bytes kSound = Filler(100);

Bytes VideoPack(const Bytes& payload, Pts pts = {})
{
    return Pack({Pes(kVideoId, payload, pts)});
}

std::vector<Bytes> Bodies(const Frames& frames)
{
    std::vector<Bytes> bodies;
    std::ranges::transform(frames, std::back_inserter(bodies), &Frame::body);
    return bodies;
}

TEST(ProgramStream, TimesAFrameByThePacketThatItBeginsIn)
{
    const Clip clip = H264Clip();
    // The value sets bits 31 and 32; without bit 32, 2147483648 / 90 gives 23860929 ms.
    const uint64_t late = uint64_t{3} << 31;  // bit 32 is dropped, and bit 31 is no sign
    // Steps of 900 and 891 ticks give 100 and 101 frames a second, the last of which is no picture rate.
    const Pts stamps[] = {90000, 91800, 91800, {}, 90000, late, late + 3003, late + 3903, late + 4794};
    ByteWriter stream;
    for (size_t i = 0; i < std::size(stamps); ++i) {
        stream.Add(VideoPack(clip[i].bytes, stamps[i]));
    }
    const Frames frames = ParseStream(TZ_STREAM_PS, stream.Take());
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp),
              (Values{1000, 1020, 1020, 1020, 1000, 23860929, 23860962, 23860972, 23860982}));
    // A picture's rate comes from the step to the next stamp: 90000 / 1800 = 50, 90000 / 3003 =
    // 29. A step of 0, a missing stamp, a far jump or the end of the stream leaves 25.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), (Values{50, 25, 25, 25, 25, 29, 100, 25, 25}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Values{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::streamType), Values(9, TZ_STREAM_PS));
}

// A clear marker bit voids its own byte of the time stamp and the byte after it.
TEST(ProgramStream, LeavesOutTheTimeStampBitsOfAClearMarker)
{
    const struct {
        const char* pts;
        int32_t milliseconds;
    } cases[] = {
        {"21 01 03 01 B5", 46969},  // (4194304 + 32768 + 128 + 90) / 90
        {"21 01 02 01 B5", 46604},  // without 32768 + 128
        {"20 01 03 01 B5", 366},    // without 4194304
        {"21 01 03 01 B4", 46968},  // without 90
    };
    for (const auto& [pts, milliseconds] : cases) {
        SCOPED_TRACE(pts);
        // 80 80 05 announces a time stamp of five bytes. In it, 01 at the second byte stands for
        // bit 22, 03 for bit 15, and 01 B5 for 128 + 90.
        const Bytes header = Join({FromHex("80 80 05"), FromHex(pts)});
        const Bytes pes = SystemPacket(kAudioId, Join({header, kSound}));
        const Frames ps = ParseStream(TZ_STREAM_PS, Pack({pes}));
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(ps[0].info.timeStamp, milliseconds);
        const Frames kvps = ParseStream(TZ_STREAM_KVPS, Join({Pack({pes}), Pack({})}));
        ASSERT_FALSE(kvps.empty());
        EXPECT_EQ(kvps[0].info.timeStamp, milliseconds);
    }
}

TEST(ProgramStream, TakesTheAudioCodecFromTheFirstMapThatListsTheStream)
{
    // The codec stays -1 at 16000 Hz without a map. Once there is a map that does not list the
    // stream, G.711 A-law at 8000 is assumed, and a second map cannot change what the first one
    // said.
    const struct {
        Bytes maps;
        Values codecAndRate;
    } cases[] = {
        {{}, {-1, 16000}},
        {StreamMap({{kH264Type, kVideoId}}), {TZ_AUDIO_G711A, 8000}},
        {StreamMap({{0x91, kAudioId}}), {TZ_AUDIO_G711U, 8000}},
        {Join({StreamMap({{kAacType, kAudioId}}), StreamMap({{kG711AType, kAudioId}})}),
         {TZ_AUDIO_AAC, 16000}},
    };
    for (const auto& [maps, codecAndRate] : cases) {
        // The packet with id kAudioId + 1 yields no record, so one frame is expected. Its time is
        // 900000 / 90 = 10000 ms.
        const Frames frames =
            ParseStream(TZ_STREAM_PS, Pack({maps, Pes(kAudioId, kSound, 900000), Pes(kAudioId + 1, kSound)}));
        ASSERT_EQ(frames.size(), 1u);
        const TZ_FRAME_INFO& info = frames[0].info;
        EXPECT_EQ((Values{info.encodeType, info.samplesPerSec}), codecAndRate);
        EXPECT_EQ((Values{info.timeStamp, info.channels, info.bitsPerSample}), (Values{10000, 1, 16}));
        EXPECT_EQ(frames[0].data, kSound);
    }
}

TEST(ProgramStream, KeepsOtherStreamsOutOfTheVideo)
{
    const Bytes picture = H264Clip()[0].bytes;
    // The map puts video at E2, so the packet of E1 is left out, and type 99 gives the audio id no
    // record. The last packet has the id BE and holds a whole video packet, which must be stepped
    // over and not searched for start codes.
    const Bytes map = StreamMap({{kH264Type, 0xE2}, {0x99, kAudioId}, {0xBD, 0xBD}});
    const Bytes stream = Pack({map, Pes(0xE2, picture), Pes(kAudioId, kSound), Pes(0xBD, kSound),
                               Pes(0xE1, kSound), SystemPacket(0xBE, Pes(0xE2, kSound))});
    EXPECT_EQ(Bodies(ParseStream(TZ_STREAM_PS, stream)), std::vector<Bytes>{picture});

    // These types yield no frames even though the payload is H.264: what the map says wins over
    // the content.
    for (const uint8_t withoutParser : Bytes{kMpeg1Type, kMpeg2Type, 0xB0, 0xB1}) {
        const Bytes pack = Pack({StreamMap({{withoutParser, kVideoId}}), Pes(kVideoId, picture)});
        EXPECT_TRUE(ParseStream(TZ_STREAM_PS, pack).empty());
    }
}

TEST(ProgramStream, JoinsHeadersSlicesAndFieldsIntoFrames)
{
    const Bytes top = H264FieldSlice({TZ_SUBTYPE_I, TZ_PICTURE_TOP_FIELD});
    const Bytes more = H264FieldSlice({TZ_SUBTYPE_I, TZ_PICTURE_TOP_FIELD, 50});
    const Bytes sei = FromHex("00 00 01 06 05 01 FF 80");
    const Bytes bottom = H264FieldSlice({TZ_SUBTYPE_P, TZ_PICTURE_BOTTOM_FIELD});
    const Bytes whole = H264FieldSlice({});
    ByteWriter stream;
    for (const Bytes& payload : {H264FieldHeaders(), top, more, sei, bottom, whole}) {
        stream.Add(VideoPack(payload));
    }
    const Frames frames = ParseStream(TZ_STREAM_PS, stream.Take());
    EXPECT_EQ(Bodies(frames), (std::vector{Join({H264FieldHeaders(), top, more, sei, bottom}), whole}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Values{TZ_SUBTYPE_I, TZ_SUBTYPE_P}));
}

TEST(ProgramStream, APacketOfAWrongLengthEndsWithItsPack)
{
    const Clip clip = H264Clip();
    for (const uint8_t length : Bytes{0x00, 0x09, 0xFF}) {
        // Bytes 4 and 5 are the big-endian packet length, so the values tried are 0, 0x0900 = 2304
        // and 0xFF00 = 65280. With each of them the picture comes out whole and the next one is
        // not swallowed.
        Bytes wrong = Pes(kVideoId, clip[1].bytes);
        wrong[4] = length;
        wrong[5] = 0;
        const Bytes stream = Join(
            {VideoPack(clip[0].bytes), Pack({wrong}), VideoPack(clip[2].bytes), VideoPack(clip[6].bytes)});
        for (const size_t blockSize : {kWhole, size_t{1}}) {
            EXPECT_EQ(Bodies(ParseStream(TZ_STREAM_PS, stream, blockSize)),
                      (std::vector{clip[0].bytes, clip[1].bytes, clip[2].bytes, clip[6].bytes}));
        }
    }
}

TEST(ProgramStream, AFlushLeavesQueuedRecordsValid)
{
    // The last frame is large, so that every buffer has to grow during the flush.
    const auto withLargeEnd = [](Clip clip) {
        clip.back().bytes = Join({clip.back().bytes, Filler(300000)});
        return clip;
    };
    const std::pair<int32_t, Sample> cases[] = {
        {TZ_STREAM_PS, WritePs(withLargeEnd(H264Clip()))},
        {TZ_STREAM_VOB, WriteVob(withLargeEnd(LoadClip("es/small.m2v")), 60000)}};
    for (const auto& [type, sample] : cases) {
        // The 300000 bytes added make a prefix of 200000 possible for either sample. Each size
        // must exceed 1000, as the rest is fed by subtraction below.
        for (const size_t size : {size_t{50000}, size_t{200000}, sample.bytes.size()}) {
            const auto stream = std::span(sample.bytes).first(size);
            StreamHost host(type);
            Frames frames = host.Feed(stream.first(1000));
            // Called directly, so that the records of this input stay queued while the flush adds
            // more and the buffers grow. If queued records pointed into the old buffers, their
            // bytes could differ from those of the plain pass.
            ASSERT_EQ(TZ_ParseData(host.Handle(), &stream[1000], static_cast<uint32_t>(size - 1000)),
                      TZ_SUCCESS);
            std::ranges::move(host.Flush(), std::back_inserter(frames));
            EXPECT_EQ(frames, ParseStream(type, stream));
            EXPECT_EQ(host.RemainSize(), 4u);
            EXPECT_TRUE(host.Flush().empty());
        }
    }
}

TEST(ProgramStream, DropsAFrameThatNeverEnds)
{
    const Clip clip = H264Clip();
    StreamHost host(TZ_STREAM_PS);
    host.Feed(VideoPack(clip[0].bytes));
    const Bytes more = VideoPack(Filler(65000));
    int overflows = 0;
    // 600 payloads of 65000 bytes come to 39000000. The overflow is reported once, and what
    // follows is dropped silently until a new picture begins.
    for (int i = 0; i < 600; ++i) {
        EXPECT_TRUE(host.Feed(more).empty());
        overflows += host.Failure() == TZ_ERR_BUFFER_OVERFLOW;
    }
    EXPECT_EQ(overflows, 1);
    // Nothing comes out yet, because the picture has no successor; the flush then gives it alone,
    // without the first picture or the filler.
    EXPECT_TRUE(host.Feed(VideoPack(clip[6].bytes)).empty());
    EXPECT_EQ(Bodies(host.Flush()), std::vector<Bytes>{clip[6].bytes});
}

TEST(ProgramStream, FromFfmpegDecodesToTheSamePictures)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    const Bytes stream = ReadData("mpeg-2/h264.mpg");
    // FFmpeg gives H.264 the id E2 and writes no map.
    const Bytes mapped = Join({Pack({StreamMap({{kH264Type, 0xE2}})}), stream});
    const auto pictures = DecodePictures(JoinBodies(ParseStream(TZ_STREAM_UNKNOWN, mapped, 1400)), "h264");
    EXPECT_EQ(pictures.size(), 24u);
    EXPECT_EQ(pictures, DecodePictures(stream, "mpeg"));
}

// B frames make the presentation times jump ahead and back; the decode times step evenly.
TEST(ProgramStream, EstimatesTheRateOfBFramesFromTheirDecodeTimes)
{
    const Bytes stream = ReadData("mpeg-2/bframes.ps");
    for (const size_t size : {1, 188, 1400, 65536}) {
        const Frames frames = ParseStream(TZ_STREAM_PS, stream, size);
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType),
                  (Values{0, 1, 2, 2, 1, 2, 2, 0, 1, 2, 2, 1, 2, 2}))
            << size;
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), Values(14, 25)) << size;
    }
}

size_t CountUnits(const Bytes& bytes, uint8_t id)
{
    size_t count = 0;
    // Written as at + 4 so that input shorter than a start code does not wrap the unsigned size.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        count += bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && bytes[at + 3] == id;
    }
    return count;
}

TEST(ProgramStream, CutsMpeg4FromFfmpegIntoItsPictures)
{
    // The muxer fills packets regardless of pictures, and writes no map.
    constexpr uint8_t kVop = 0xB6;
    const Bytes stream = ReadData("mpeg-2/mpeg4.vob");
    // Counted over the raw container, which works as long as no packet end falls inside a VOP
    // start code.
    const size_t pictures = CountUnits(stream, kVop);
    for (const size_t blockSize : {size_t{1}, size_t{1400}, kWhole}) {
        const Frames video = GoodFrames(ParseStream(TZ_STREAM_UNKNOWN, stream, blockSize), TZ_FRAME_VIDEO);
        ASSERT_EQ(video.size(), pictures) << blockSize;
        for (const Frame& frame : video) {
            EXPECT_EQ(CountUnits(frame.body, kVop), 1u) << blockSize;
            EXPECT_EQ((Values{frame.info.streamType, frame.info.encodeType}),
                      (Values{TZ_STREAM_PS, TZ_VIDEO_MPEG4}));
        }
        if (CanDecode()) {
            EXPECT_EQ(DecodePictures(JoinBodies(video), "m4v"), DecodePictures(stream, "mpeg")) << blockSize;
        }
    }
    // Joined in the middle of a picture, the parser waits for the next one to begin.
    const auto joined = std::span(stream).subspan(2048 + 200);
    const Frames video = GoodFrames(ParseStream(TZ_STREAM_PS, joined), TZ_FRAME_VIDEO);
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.size(), CountUnits(Bytes(joined.begin(), joined.end()), kVop));
    EXPECT_EQ(Bytes(video[0].body.begin(), video[0].body.begin() + 3), FromHex("00 00 01"));
}

// Muxers end packets anywhere, also inside a start code. A picture begins with the first byte of its start
// code, and takes the time stamp of the packet that holds that byte; a time stamp in a packet in which no
// picture begins goes to the picture which runs through it, if that has none.
TEST(ProgramStream, CutsAndTimesMpeg4PicturesWhoseStartCodeAPacketEndSplits)
{
    const Clip clip = Mpeg4Clip();
    const Bytes video = JoinPictures(clip);
    const Bytes vopCode = FromHex("00 00 01 B6");
    std::vector<size_t> starts;
    std::vector<size_t> vops;  // of the pictures that have headers before their VOP, else 0
    std::vector<Bytes> pictures;
    Values times;
    for (size_t at = 0; const Picture& picture : clip) {
        starts.push_back(at);
        const size_t vop =
            std::search(picture.bytes.begin(), picture.bytes.end(), vopCode.begin(), vopCode.end()) -
            picture.bytes.begin();
        // 0 can mark a picture without headers because an offset stored here is at least 1.
        vops.push_back(vop > 0 ? at + vop : 0);
        pictures.push_back(picture.bytes);
        // Pictures are 3600 ticks apart, which is 40 ms, starting from 90000 ticks = 1000 ms.
        times.push_back(static_cast<int32_t>(1000 + 40 * times.size()));
        at += picture.bytes.size();
    }
    const auto ptsOf = [](size_t picture) { return Pts(90000 + 3600 * picture); };
    for (const size_t tail : {1, 2, 3}) {
        // The start code split is the VOP's behind headers, or the first of each picture.
        for (const auto& [vop, timedByTheRest] :
             {std::pair(false, false), {false, true}, {true, false}, {true, true}}) {
            // Keyed by the offset into the joined video, so that iteration goes in stream order
            // and a packet ends where the next key begins.
            std::map<size_t, Pts> packets;  // where each begins
            for (size_t i = 0; i < clip.size(); ++i) {
                if (vop ? vops[i] == 0 : i == 0) {
                    packets[starts[i]] = ptsOf(i);
                    continue;
                }
                // The packet that ends with the first bytes of the start code.
                const size_t before = vop ? starts[i] : starts[i - 1] + clip[i - 1].bytes.size() / 2;
                packets[before] = timedByTheRest ? Pts() : ptsOf(i);
                // The first packet keeps `tail` bytes of the start code; with a tail of 3 it has
                // the whole 00 00 01 and the second begins with the code byte. The stamp goes to
                // exactly one of the two packets.
                packets[(vop ? vops[i] : starts[i]) + tail] = timedByTheRest ? ptsOf(i) : Pts();
            }
            ByteWriter stream;
            for (auto packet = packets.begin(); packet != packets.end(); ++packet) {
                const size_t end =
                    std::next(packet) == packets.end() ? video.size() : std::next(packet)->first;
                stream.Add(
                    VideoPack(Bytes(video.begin() + packet->first, video.begin() + end), packet->second));
            }
            const Bytes bytes = stream.Take();
            for (const size_t blockSize : {1, 188, 1400, 65536}) {
                SCOPED_TRACE(testing::Message() << "VOP " << vop << ", timed by the rest " << timedByTheRest
                                                << ", tail " << tail << ", blocks of " << blockSize);
                const Frames frames = ParseStream(TZ_STREAM_PS, bytes, blockSize);
                EXPECT_EQ(Bodies(frames), pictures);
                EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), times);
            }
        }
    }
    // FFmpeg gives no time stamp to a picture that begins in a packet whose time stamp an earlier picture
    // has; the next packet's belongs to the next picture that begins in it.
    const auto prefix = pictures[1].begin() + 3;
    // Picture 1 has three bytes in the first packet and so begins there, but picture 0 has taken
    // that stamp, so it repeats 1000. Picture 2 begins in the second packet and gets (90000 +
    // 7200) / 90 = 1080, which picture 3 repeats.
    const Bytes first = Join({pictures[0], Bytes(pictures[1].begin(), prefix)});
    const Bytes second = Join({Bytes(prefix, pictures[1].end()), pictures[2], pictures[3]});
    const Frames frames =
        ParseStream(TZ_STREAM_PS, Join({VideoPack(first, ptsOf(0)), VideoPack(second, ptsOf(2))}));
    EXPECT_EQ(Bodies(frames), std::vector(pictures.begin(), pictures.begin() + 4));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), (Values{1000, 1000, 1080, 1080}));
}

TEST(ProgramStream, TakesH264JoinedLateFromItsParameterSetsNotFromASlice)
{
    // Joined at P pictures; the next I picture begins with its parameter sets, or with SEI before them.
    const Clip clip = H264Clip();
    const Bytes sei = FromHex("00 00 00 01 06 05 01 AA 80");
    for (const bool seiFirst : {false, true}) {
        ByteWriter stream;
        // Picture 0, which has the first parameter sets, is left out. The P pictures 1 to 5 are
        // dropped, and the six from 6 to 11 remain.
        for (size_t i = 1; i < 12; ++i) {
            stream.Add(VideoPack(i == 6 && seiFirst ? Join({sei, clip[i].bytes}) : clip[i].bytes));
        }
        const Frames video = GoodFrames(ParseStream(TZ_STREAM_PS, stream.Take()), TZ_FRAME_VIDEO);
        ASSERT_EQ(video.size(), 6u) << seiFirst;
        EXPECT_EQ(video[1].body, clip[7].bytes);
        EXPECT_EQ((Values{video[0].info.encodeType, video[0].info.frameSubType, video[0].info.width}),
                  (Values{TZ_VIDEO_H264, TZ_SUBTYPE_I, 176}));
    }
}

// Without a map, H.264 is named by the start code that begins a payload. A slice of MPEG-2 video may look
// like a sequence parameter set, but not like one sent with nal_ref_idc 0, nor like one that names a profile
// and parses; a start code after a stray byte does not begin the payload.
TEST(ProgramStream, NamesH264ByTheStartCodeThatBeginsAPayload)
{
    const Clip clip = H264Clip();
    const Bytes sequence(clip[0].bytes.begin() + 1, clip[0].bytes.end());  // 00 00 01 67 ...
    // Replacing 67 by 07 keeps the unit type, 7 in the low five bits, and clears nal_ref_idc.
    const Bytes unreferenced = Join({FromHex("00 00 01 07"), Bytes(sequence.begin() + 4, sequence.end())});
    // In the MPEG-2 bytes, 27 and 28 have 7 and 8 in their low five bits, the types of the H.264
    // parameter sets.
    const struct {
        const char* name;
        Bytes first;
        bool named;
    } cases[] = {
        {"four-byte start code", clip[0].bytes, true},
        {"three-byte start code", sequence, true},
        {"nal_ref_idc 0", unreferenced, false},
        {"stray byte", Join({FromHex("FF"), sequence}), false},
        {"stray byte after a zero", Join({FromHex("00 FF"), sequence}), false},
        // The 40th row of a 1080-line MPEG-2 picture, as FFmpeg wrote it.
        {"MPEG-2 slice 0x27", FromHex("00 00 01 27 12 70 10 02 00 40 26 70 00 00 01 28 12 70"), false},
    };
    for (const auto& [name, first, named] : cases) {
        // P pictures follow: when the first payload names nothing, the next I picture does.
        ByteWriter stream;
        stream.Add(VideoPack(first));
        std::vector<Bytes> pictures;
        if (named) {
            pictures.push_back(first);
        }
        for (size_t i = 1; i < 12; ++i) {
            stream.Add(VideoPack(clip[i].bytes));
            if (named || i >= 6) {
                pictures.push_back(clip[i].bytes);
            }
        }
        EXPECT_EQ(Bodies(ParseStream(TZ_STREAM_PS, stream.Take())), pictures) << name;
    }
}

TEST(ProgramStream, IsNamedByAPacketThatBeginsWithADelimiterAndReadsEveryPictureBeforeAndAfterAPack)
{
    // As GStreamer writes it: a pack header and a map only every few hundred kilobytes, each picture in a PES
    // of its own that begins with a delimiter. Joined in a packet after the map, at P pictures, so that the
    // first packets come before any pack header.
    const Bytes delimiter = FromHex("00 00 00 01 09 F0");
    const Clip clip = H264Clip();
    ByteWriter stream;
    stream.Add(Filler(300));
    for (size_t i = 1; i < 12; ++i) {
        if (i == 4) {
            stream.Add(Pack({}));
        }
        stream.Add(Pes(kVideoId, Join({delimiter, clip[i].bytes})));
    }
    const Bytes bytes = stream.Take();
    for (const size_t blockSize : {1, 188, 1400, 65536}) {
        StreamHost host;
        Frames frames = host.Feed(bytes, blockSize);
        std::ranges::move(host.Flush(), std::back_inserter(frames));
        EXPECT_EQ(host.StreamType(), TZ_STREAM_PS) << blockSize;
        ASSERT_EQ(frames.size(), 11u) << blockSize;
        for (size_t i = 0; i < frames.size(); ++i) {
            const TZ_FRAME_INFO& info = frames[i].info;
            EXPECT_EQ(frames[i].body, Join({delimiter, clip[i + 1].bytes})) << i;
            // The delimiter already names H.264, so P pictures 1 to 5 come out although no
            // parameter set has arrived, and their width is 0. From index 5, which is picture 6,
            // the size is known.
            EXPECT_EQ((Values{info.encodeType, info.frameSubType, info.width}),
                      (Values{TZ_VIDEO_H264, clip[i + 1].subType, i < 5 ? 0 : clip[i + 1].width}))
                << blockSize << ", picture " << i;
        }
    }
}

TEST(ProgramStream, DropsMpegVideoMappedOrNotAndJoinedLate)
{
    // The numbered slices of MPEG-1 and MPEG-2 pictures would pass for H.264 NAL units.
    for (const char* name : {"mpeg-2/dvd.vob", "mpeg-2/vcd.mpg"}) {
        const Bytes file = ReadData(name);
        const Bytes later(file.begin() + 2000, file.end());
        for (const Bytes& stream : {file, later, Join({Pack({StreamMap({{kMpeg2Type, kVideoId}})}), later}),
                                    Join({Pack({StreamMap({{kMpeg1Type, kVideoId}})}), file})}) {
            const Frames frames = ParseStream(TZ_STREAM_PS, stream, 1400);
            EXPECT_EQ(std::ranges::count(Column(frames, &TZ_FRAME_INFO::frameType), TZ_FRAME_VIDEO), 0)
                << name;
            // Audio must still come out, which shows that the stream was read and not rejected as
            // a whole.
            EXPECT_FALSE(GoodFrames(frames, TZ_FRAME_AUDIO).empty()) << name;
        }
    }
}

TEST(Vob, TimesAPictureByThePacketThatItBeginsIn)
{
    const Clip clip = LoadClip("es/small.m2v");
    const Bytes video = JoinPictures(clip);
    for (const size_t size : {1, 33, 700}) {
        // A packet's time in milliseconds is the offset of its payload.
        ByteWriter stream;
        for (size_t at = 0; at < video.size(); at += size) {
            stream.Add(
                Pack({Pes(kVideoId, std::span(&video[at], std::min(size, video.size() - at)), at * 90)}));
        }
        Values times;
        // The last picture is left out, as no start of another follows it. For packets of 33
        // bytes, a picture that begins at offset 100 is timed 100 / 33 * 33 = 99.
        for (size_t at = 0; times.size() + 1 < clip.size(); at += clip[times.size() - 1].bytes.size()) {
            times.push_back(static_cast<int32_t>(at / size * size));
        }
        EXPECT_EQ(Column(ParseStream(TZ_STREAM_VOB, stream.Take()), &TZ_FRAME_INFO::timeStamp), times)
            << size;
    }
}

TEST(Vob, UsesEveryPacketOfAPack)
{
    const Clip clip = LoadClip("es/small.m2v");
    // The sound comes out first although it lies between the pictures: an audio packet is complete
    // at once, while a picture waits for the next to begin. Picture 2 is still waiting at the end.
    const Bytes pack = Pack({Pes(kVideoId, clip[0].bytes), Pes(kAudioId, kSound, 900000),
                             Pes(kVideoId, clip[1].bytes), Pes(0xBD, kSound)});
    const Frames frames = ParseStream(TZ_STREAM_VOB, Join({pack, VideoPack(clip[2].bytes)}));
    ASSERT_EQ(Bodies(frames), (std::vector{kSound, clip[0].bytes, clip[1].bytes}));
    const TZ_FRAME_INFO& audio = frames[0].info;
    EXPECT_EQ(frames[0].data, pack);
    EXPECT_EQ((Values{audio.encodeType, audio.samplesPerSec, audio.timeStamp, audio.frameSeq}),
              (Values{TZ_AUDIO_MP2, 16000, 10000, 1}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::streamType), Values(3, TZ_STREAM_VOB));
}

Values Clock(const Frame& frame)
{
    const TZ_FRAME_INFO& info = frame.info;
    return {info.year, info.month, info.day, info.hour, info.minute, info.second, info.millisecond};
}

TEST(Kvps, DescribesFramesByTheMapAndRunsItsClocksOn)
{
    // Year since 2000, month, day, hour, minute and second, packed from the top, with 4, 5, 5, 6
    // and 6 bits below the year.
    constexpr uint32_t kBeforeMidnight = 23u << 26 | 2 << 22 | 28 << 17 | 23 << 12 | 59 << 6 | 59;
    constexpr uint64_t kBeforeWrap = (uint64_t{1} << 33) - 900;
    const Bytes map = StreamMap(
        {KvpsVideo(12, 1920, 1080, kBeforeMidnight, 30000, 1001), KvpsAudio(26, 96000, kPackedDate)});
    const Bytes first = Pack({map, Pes(kVideoId, kSound, kBeforeWrap), Pes(kVideoId, kSound)});
    const Frames frames = ParseStream(
        TZ_STREAM_KVPS,
        Join({first, VideoPack(kSound, 90000), Pack({Pes(kAudioId, kSound, 1800)}), Pack({}), first}));
    ASSERT_EQ(Column(frames, &TZ_FRAME_INFO::frameType),
              (Values{TZ_FRAME_VIDEO, TZ_FRAME_VIDEO, TZ_FRAME_AUDIO, 0}));
    EXPECT_EQ(frames[0].data, first);
    EXPECT_EQ(frames[0].body, Join({kSound, kSound}));
    EXPECT_EQ(Clock(frames[0]), (Values{2023, 2, 28, 23, 59, 59, 0}));
    // From the first stamp to 90000 it is 900 + 90000 ticks across the 33-bit wrap, which is 1010
    // ms: 23:59:59.000 becomes 00:00:00.010 on 1 March.
    EXPECT_EQ(Clock(frames[1]), (Values{2023, 3, 1, 0, 0, 0, 10}));
    // Audio has a date of its own, to which its 1800 ticks add 20 ms; counted from the video's
    // first stamp they would be 30.
    EXPECT_EQ(Clock(frames[2]), (Values{2024, 2, 29, 13, 45, 59, 20}));
    const TZ_FRAME_INFO& video = frames[1].info;
    EXPECT_EQ((Values{video.encodeType, video.width, video.height, video.frameRate, video.timeStamp,
                      video.frameSeq}),
              (Values{TZ_VIDEO_H265, 1920, 1080, 29, 1000, 2}));
    const TZ_FRAME_INFO& audio = frames[2].info;
    EXPECT_EQ(
        (Values{audio.encodeType, audio.samplesPerSec, audio.bitsPerSample, audio.channels, audio.frameSeq}),
        (Values{TZ_AUDIO_AAC, 96000, 16, 1, 1}));
}

TEST(Kvps, AKeyFrameIsTheVideoThatFollowsAMapBeforeAnyAudio)
{
    // A rate of 7 / 0 cannot be divided and gives the default of 25.
    const Bytes map = Pack({StreamMap({KvpsVideo(8, 352, 288, kPackedDate, 7, 0)})});
    MapStream tooShort = KvpsVideo(1, 16, 16, 0);
    tooShort.descriptors.pop_back();
    const Bytes video = VideoPack(kSound);
    // Videos one to four are I, P, P, I. The third follows a map, but audio came between. The
    // fourth follows a map whose descriptors are cut short: it still marks a key frame, yet leaves
    // the width of 352 in place. The fifth has no pack behind it to end it.
    const Bytes stream = Join({map, video, video, map, Pack({Pes(kAudioId, kSound)}), video,
                               Pack({StreamMap({tooShort})}), video, video});
    const Frames frames = GoodFrames(ParseStream(TZ_STREAM_KVPS, stream), TZ_FRAME_VIDEO);
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType),
              (Values{TZ_SUBTYPE_I, TZ_SUBTYPE_P, TZ_SUBTYPE_P, TZ_SUBTYPE_I}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::width), Values(4, 352));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), Values(4, 25));
}

// The maker's packets always have an MPEG-2 header, whatever their first flags byte holds.
TEST(Kvps, ReadsEveryPacketHeaderByItsHeaderLength)
{
    // The first byte is 00 where an MPEG-2 header has 10 in its two top bits. The stamp is 2 *
    // 32768 + 191 * 128 + 16 = 90000.
    const Bytes header = Join({FromHex("00 80 05"), FromHex("21 00 05 BF 21")});  // PTS 90000
    const Bytes pes = SystemPacket(kVideoId, Join({header, kSound}));
    const Bytes stream = Join({Pack({pes}), Pack({})});
    const TempFile file(stream);
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_KVPS});
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0].body, kSound);
    EXPECT_EQ(host.frames[0].info.timeStamp, 1000);
    EXPECT_EQ(host.Reread(0).value().data, kSound);
}

TEST(Kvps, ARereadGivesThePayloadsThatThePassJoined)
{
    const Bytes mixed = Pack({Pes(kAudioId, kSound), Pes(kVideoId, Filler(30)), Pes(kAudioId, kSound)});
    // Seven stray bytes put the pack at offset 7. Both offsets name the start of the pack, as a
    // body joined from three packets has no single place in the file. The last empty pack just
    // ends the one before it.
    const TempFile file(Join({Filler(7), mixed, Pack({}), Pack({})}));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_KVPS});
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.positions[0].frameOffset, 7);
    EXPECT_EQ(host.positions[0].bodyOffset, 7);
    const Bytes joined = Join({kSound, Filler(30), kSound});
    EXPECT_EQ(host.frames[0].body, joined);
    const Frame reread = host.Reread(0).value();
    // A reread gives the joined payloads as data too, without pack and packet headers, whereas the
    // data of the first pass is the whole pack.
    EXPECT_EQ(std::tie(reread.data, reread.body), std::tie(joined, joined));
    EXPECT_EQ(host.Reread(1).value().info.frameDataLen, 0);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
