/*
 * Parses video streams that have no container and checks that the pictures written into them come
 * out again, with the right fields. The writers turn a clip into a sample that holds both the
 * whole stream and its pictures, so a test can compare frames with their source byte by byte. Many
 * tests repeat the same stream in blocks of different sizes, since the place of a cut must not
 * change the result. The others damage a stream or leave a frame open, and check that the harm
 * stays with the frame concerned and that parsing goes on behind it.
 */
#include <algorithm>
#include <ranges>

#include "streamanalzyer/raw/rawmpeg4stream.h"
#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"
#include "support/writers/raw.h"

namespace Korvane::Tessaro::Test {
namespace {

TEST(RawStream, FramesDecodeToThePicturesOfTheSource)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    const struct {
        const char* demuxer;
        Sample (*write)(const Clip&);
        Clip clip;
    } cases[] = {
        {"h264", WriteRawNal, LoadClips({"es/444.h264", "es/hd.h264", "es/interlaced.h264"})},
        {"hevc", WriteRawH265, LoadClips({"es/small.h265", "es/hd.h265", "es/lists.h265"})},
        {"mpegvideo", WriteRawMpeg2, LoadClips({"es/small.m2v", "es/interlaced.m2v"})},
        {"m4v", WriteRawMpeg4, LoadClips({"es/small.m4v", "clips/plain.m4v"})},
    };
    for (const auto& [demuxer, write, clip] : cases) {
        // The stream type is left unknown, so the parser must recognise each format from blocks of
        // 333 bytes.
        const Frames video =
            GoodFrames(ParseStream(TZ_STREAM_UNKNOWN, write(clip).bytes, 333), TZ_FRAME_VIDEO);
        const auto source = DecodePictures(JoinPictures(clip), demuxer);
        // The source has to decode by itself first, or two empty results would count as equal
        // below.
        EXPECT_GE(source.size(), clip.size() - 1) << demuxer;  // the decoder may lose one as the size changes
        EXPECT_EQ(DecodePictures(JoinBodies(video), demuxer), source) << demuxer;
    }
}

// One host takes the same stream twice, first byte by byte and then as a whole, with 50 bytes of
// junk in front each time. The buffer is cleared between the rounds, so the second one must find
// its first frame anew.
TEST(RawStream, FindsItsFirstFrameBehindJunkAndAfterAClear)
{
    const struct {
        int32_t streamType;
        int32_t encodeType;
        int32_t frameRate;
        Sample sample;
    } cases[] = {
        {TZ_STREAM_H264, TZ_VIDEO_H264, 30, WriteRawNal(LoadClip("es/hd.h264"))},
        {TZ_STREAM_SVAC, TZ_VIDEO_SVAC, 12, WriteRawNal(SvacClip({.frameRate = 12}))},
        {TZ_STREAM_SVAC, TZ_VIDEO_SVAC, 12, WriteRawNal(SvacClip({.frameRate = 12, .longHeader = true}))},
        {TZ_STREAM_H265, TZ_VIDEO_H265, 15, WriteRawH265(LoadClip("es/lists.h265"))},
        {TZ_STREAM_MPEG2, TZ_VIDEO_MPEG2, 30, WriteRawMpeg2(LoadClip("es/small.m2v"))},
        {TZ_STREAM_MPEG4, TZ_VIDEO_MPEG4, 25, WriteRawMpeg4(Mpeg4Clip())},
    };
    for (const auto& [streamType, encodeType, frameRate, sample] : cases) {
        SCOPED_TRACE(streamType);
        StreamHost host(streamType);
        for (const size_t blockSize : {size_t{1}, kWhole}) {
            const Frames frames =
                GoodFrames(host.Feed(Join({Filler(50), sample.bytes}), blockSize), TZ_FRAME_VIDEO);
            ASSERT_EQ(frames.size(), sample.video.size());
            EXPECT_TRUE(JoinBodies(frames) == JoinPictures(sample.video));
            Numbers subTypes;
            Numbers widths;
            for (const Picture& picture : sample.video) {
                subTypes.push_back(picture.subType);
                widths.push_back(picture.width);
            }
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), subTypes);
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::width), widths);
            const TZ_FRAME_INFO& last = frames.back().info;
            EXPECT_EQ((Numbers{last.streamType, last.encodeType, last.frameRate, last.deinterlace}),
                      (Numbers{streamType, encodeType, frameRate, TZ_DEINTERLACE_DEFAULT}));
            // Clearing the buffer does not restart the numbers: with 10 frames in a round, the
            // last is number 10 after the first round and 20 after the second.
            EXPECT_EQ(last.frameSeq, std::ssize(frames) * (blockSize == 1 ? 1 : 2));
            // Feed has already handed out the last picture, so nothing may be left over for Flush.
            EXPECT_TRUE(host.Flush().empty());
            TZ_ClearBuffer(host.Handle());
        }
    }
}

TEST(RawStream, DropsAFrameThatNeverEndsAndGoesOn)
{
    const std::pair<int32_t, Sample> cases[] = {{TZ_STREAM_H264, WriteRawNal(H264Clip())},
                                                {TZ_STREAM_H265, WriteRawH265(LoadClip("es/small.h265"))}};
    // A run of 0xAA holds no start code, so nothing in it can end a frame.
    const Bytes endless(TZ_MAX_FRAME_SIZE, 0xAA);
    for (const auto& [streamType, sample] : cases) {
        StreamHost host(streamType);
        // The picture opens a frame. Its bytes and the endless ones behind it come to more than
        // TZ_MAX_FRAME_SIZE, which forces the overflow.
        host.Feed(sample.video[0].bytes);
        EXPECT_TRUE(host.Feed(endless, 1400).empty());
        EXPECT_EQ(host.Failure(), TZ_ERR_BUFFER_OVERFLOW);
        // The sample must come out whole: the dropped frame may neither swallow its first picture
        // nor add bytes to it.
        EXPECT_TRUE(JoinBodies(host.Feed(sample.bytes)) == JoinPictures(sample.video));
    }
}

TEST(RawStream, ReportsARunOfStartCodesAsOneBadRecordForEachBlock)
{
    // Each start code opens a slice that is no picture: a header alone, or a slice whose first one is
    // missing. Behind a picture, the latter would be the rest of it. In MPEG-2 it opens a picture header
    // that does not parse.
    const struct {
        int32_t streamType;
        Bytes unit;
        int32_t status;
        size_t picturesBefore;
        Sample sample;
    } cases[] = {
        {TZ_STREAM_H264, FromHex("000001 65"), TZ_STATUS_BAD_FRAME, 0, WriteRawNal(H264Clip())},
        {TZ_STREAM_H264, FromHex("000001 65"), TZ_STATUS_BAD_FRAME, 1, WriteRawNal(H264Clip())},
        {TZ_STREAM_SVAC, FromHex("000001 C8"), TZ_STATUS_BAD_FRAME, 1, WriteRawNal(SvacClip())},
        {TZ_STREAM_H265, FromHex("000001 26"), TZ_STATUS_BAD_FRAME, 0,
         WriteRawH265(LoadClip("es/small.h265"))},
        {TZ_STREAM_MPEG2, FromHex("000001 00 000F"), TZ_STATUS_BAD_ES, 0,
         WriteRawMpeg2(LoadClip("es/small.m2v"))},
    };
    constexpr size_t kCodes = 10000;
    for (const auto& [streamType, unit, status, picturesBefore, sample] : cases) {
        Bytes run;
        for (size_t i = 0; i < kCodes; ++i) {
            run.insert(run.end(), unit.begin(), unit.end());
        }
        // Finds the end of the first picturesBefore pictures in the stream, which works because
        // the stream starts with the joined pictures. With 0 the run comes before everything, with
        // 1 between the first picture and the second.
        const auto head =
            sample.bytes.begin() +
            std::ssize(JoinPictures(Clip(sample.video.begin(), sample.video.begin() + picturesBefore)));
        const Bytes stream = Join({Bytes(sample.bytes.begin(), head), run, Bytes(head, sample.bytes.end())});
        for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            SCOPED_TRACE(testing::Message() << streamType << ", blocks of " << blockSize);
            const Frames frames = ParseStream(streamType, stream, blockSize);
            // Damage is gathered from the data of the frames and must equal the run exactly, so no
            // byte of it may be lost or end up in a picture.
            Bytes damage;
            Frames good;
            for (const Frame& frame : frames) {
                if (frame.info.valid == status) {
                    damage.insert(damage.end(), frame.data.begin(), frame.data.end());
                } else {
                    good.push_back(frame);
                }
            }
            EXPECT_TRUE(damage == run);
            // One record for each block that the run reaches into.
            const size_t start = static_cast<size_t>(head - sample.bytes.begin());
            // Subtracts the index of the block with the run's first byte from that of the block
            // with its last, and adds 1. A run of 40000 bytes at the start, in blocks of 188,
            // gives 39999 / 188 - 0 + 1 = 213. Fewer records are accepted, more are not.
            const size_t blocks = (start + run.size() - 1) / blockSize - start / blockSize + 1;
            EXPECT_LE(frames.size() - good.size(), blocks);
            // The first damaged record comes right behind the pictures that precede the run. A
            // list that is too short makes at() throw.
            EXPECT_EQ(frames.at(picturesBefore).info.valid, status);
            EXPECT_TRUE(JoinBodies(good) == JoinPictures(sample.video));
        }
    }
}

// A picture coded as two fields must come out as one frame, and a field without its partner as a
// frame of its own that is marked. The same units are written as H.264 and as SVAC, so both must
// follow the same rules.
TEST(RawNalStream, PairsATopFieldWithThePictureBehindIt)
{
    const SvacSequence sequence = {.fields = true};
    for (const int32_t streamType : {TZ_STREAM_H264, TZ_STREAM_SVAC}) {
        const bool isH264 = streamType == TZ_STREAM_H264;
        const auto picture = [&](int32_t subType, int32_t structure) {
            const SliceFields first = {subType, structure};
            const SliceFields second = {TZ_SUBTYPE_P, structure, 33};
            return isH264 ? Join({H264FieldSlice(first), H264FieldSlice(second)})
                          : Join({SvacSlice(first, sequence), SvacSlice(second, sequence)});
        };
        const Bytes headers = isH264 ? H264FieldHeaders() : SvacHeaders(sequence);
        const Bytes top = picture(TZ_SUBTYPE_P, TZ_PICTURE_TOP_FIELD);
        const Bytes bottom = picture(TZ_SUBTYPE_P, TZ_PICTURE_BOTTOM_FIELD);
        const Clip units = {{Join({headers, picture(TZ_SUBTYPE_I, TZ_PICTURE_TOP_FIELD), bottom})},
                            {top},
                            {Join({top, bottom})},
                            {bottom},
                            {picture(TZ_SUBTYPE_B, TZ_PICTURE_FRAME)},
                            {top}};
        for (const size_t blockSize : {size_t{1}, kWhole}) {
            // The headers at the end let the last unit be finished. They give no frame of their
            // own, as six are expected.
            const Frames frames = ParseStream(streamType, Join({JoinPictures(units), headers}), blockSize);
            EXPECT_TRUE(std::ranges::equal(frames, units, {}, &Frame::body, &Picture::bytes));
            // The single fields at index 1 and 3 get 11. The last top field is single too, but
            // headers and no picture come behind it, and it is expected to be 0.
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Numbers{0, 11, 0, 11, 0, 0}));
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Numbers{0, 1, 1, 1, 2, 1}));
        }
    }
}

// The end of a picture whose beginning was cleared away must not lend its fields to the next
// picture, which is of another size.
TEST(RawH265Stream, DescribesAFrameByItsWholePictureAndNotByTheRestOfAnother)
{
    StreamHost host(TZ_STREAM_H265);
    host.Feed(WriteRawH265(LoadClip("es/hd.h265")).bytes);
    TZ_ClearBuffer(host.Handle());
    // By the H.265 slice header this is not the first slice of its picture: the flag is 0, then
    // come parameter set 0, the address 90 in 9 bits and slice type 1, which is P.
    const Bytes rest = NalUnit({0x02, 0x01}, BitWriter().Bit(false).UE(0).Bits(90, 9).UE(1));
    const Frames frames = host.Feed(Join({rest, WriteRawH265(LoadClip("es/small.h265")).bytes}));
    ASSERT_GE(frames.size(), 2u);
    // The rest is damage of its own, and no part of the picture behind it.
    EXPECT_EQ(frames[0].info.valid, TZ_STATUS_BAD_FRAME);
    EXPECT_TRUE(frames[0].data == rest);
    // The subtype and the width are those of the small clip. Had the rest been counted in, the
    // frame would start with a P slice.
    EXPECT_EQ((Numbers{frames[1].info.frameSubType, frames[1].info.width}), (Numbers{TZ_SUBTYPE_I, 128}));
    EXPECT_TRUE(frames[1].body == WriteRawH265(LoadClip("es/small.h265")).video.front().bytes);
}

TEST(RawMpeg2Stream, MarksAPictureWhoseHeadersCannotBeRead)
{
    Clip clip = LoadClip("es/small.m2v");
    // Six pictures leave one behind the damaged picture at index 4, to show that the damage does
    // not spread.
    clip.resize(6);
    // Byte 7 holds the aspect ratio in its upper four bits and the rate code in its lower ones.
    // The mask leaves a rate code of 0, which MPEG-2 forbids.
    clip[4].bytes[7] &= 0xF0;  // the rate code of a sequence header
    const Frames frames = ParseStream(TZ_STREAM_MPEG2, WriteRawMpeg2(clip).bytes);
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Numbers{0, 0, 0, 0, TZ_STATUS_BAD_ES, 0}));
}

TEST(RawMpeg4Stream, TakesTimeAndRateFromTheHeadersBeforeAVop)
{
    Clip clip = LoadClip("es/small.m4v");
    Bytes& first = clip[0].bytes;
    // The last byte of the user data, 0C, is the rate 12. In the group header, 52 97 A7 starts
    // with the bits 01010 010100 1 011110: hour 10, minute 20, a marker bit, second 30.
    const Bytes headers = FromHex("00 00 01 B2 11 11 11 11 11 11 0C  00 00 01 B3 52 97 A7");
    const Bytes vop = FromHex("00 00 01 B6");
    // The headers go directly before the first picture's start code, behind the headers that the
    // clip brings along.
    first.insert(std::search(first.begin(), first.end(), vop.begin(), vop.end()), headers.begin(),
                 headers.end());
    const Frames frames =
        GoodFrames(ParseStream(TZ_STREAM_MPEG4_ALT, WriteRawMpeg4(clip).bytes), TZ_FRAME_VIDEO);
    ASSERT_EQ(frames.size(), clip.size());
    // The stream is parsed as TZ_STREAM_MPEG4_ALT, but its frames report TZ_STREAM_MPEG4.
    const TZ_FRAME_INFO& key = frames[0].info;
    EXPECT_EQ((Numbers{key.hour, key.minute, key.second, key.timeStamp, key.frameRate, key.streamType}),
              (Numbers{10, 20, 30, 0, 12, TZ_STREAM_MPEG4}));
    // The rate holds for the pictures that follow, while the time belongs only to the frame whose
    // headers state it.
    EXPECT_EQ((Numbers{frames[1].info.frameRate, frames[1].info.hour}), (Numbers{12, 0}));
}

// Xvid's layer states 30000 / 1001 by a fixed rate; FFmpeg's leaves its 25 untold.
TEST(RawMpeg4Stream, AnEncoderNameInTheUserDataIsNoRate)
{
    // The rate is cut and not rounded: 30000 / 1001 is 29.97 and is reported as 29.
    const std::tuple<const char*, size_t, int32_t> cases[] = {{"es/xvid.m4v", 11, 29},
                                                              {"es/named.m4v", 9, 25}};
    for (const auto& [name, count, rate] : cases) {
        const Bytes stream = ReadData(name);
        for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            const Frames frames = ParseStream(TZ_STREAM_MPEG4, stream, blockSize);
            ASSERT_EQ(frames.size(), count) << name;  // the last one waits for a start code
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), Numbers(count, rate))
                << name << " " << blockSize;
        }
    }
}

TEST(RawMpeg4Stream, DescribesAudioAndRejectsAFrameThatNoCodeFollows)
{
    // Seven stray bytes stand between the end of this frame and the next start code, which makes
    // the frame a bad one.
    const Bytes broken = Join({Mpeg4AudioFrame(Filler(10)), Filler(7)});
    // The code at the end confirms the last audio frame, which could not be accepted without one
    // behind it.
    const Bytes stream = Join({Mpeg4AudioFrame(Filler(30), TZ_AUDIO_PCM8, 4), broken,
                               Mpeg4AudioFrame(Filler(5), TZ_AUDIO_G711A, 14), FromHex("00 00 01 B6")});
    for (const size_t blockSize : {size_t{1}, kWhole}) {
        const Frames frames = ParseStream(TZ_STREAM_MPEG4, stream, blockSize);
        ASSERT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Numbers{0, TZ_STATUS_BAD_FRAME, 0}));
        // The bad record keeps the stray bytes together with the frame, so that no input is lost.
        EXPECT_EQ(frames[1].data, broken);
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::samplesPerSec), (Numbers{16000, 8000, 8000}));
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::bitsPerSample), (Numbers{8, 16, 16}));
        const TZ_FRAME_INFO& last = frames[2].info;
        // The sequence number is 3 because the bad frame before it was counted too. The stream
        // type is that of audio, although the parser was opened for MPEG-4.
        EXPECT_EQ((Numbers{last.streamType, last.encodeType, last.channels, last.frameSeq}),
                  (Numbers{TZ_STREAM_AUDIO, TZ_AUDIO_G711A, 1, 3}));
    }
}

// Unlike the parser of the test above, this one needs no start code behind an audio frame: nine
// bytes of noise do not make it bad.
TEST(RawMpeg4Stream, TheVariantWithLongAudioHeadersAcceptsAnythingBehindAFrame)
{
    struct Collector : IFrameCallBack {
        void OnFrame(const TZ_FRAME_INFO& frame) override { frames.emplace_back(frame); }
        Frames frames;
    } sink;
    const Bytes stream = Join({Mpeg4AudioFrame(Filler(30), TZ_AUDIO_G711A, 2, 16), Noise(9)});
    CLogicData data;
    data.SetData(stream);
    // The parser lives only for this statement, so the frame has to reach the sink within a single
    // call.
    CRawMPEG4StreamEx().ParseData(data, sink);
    EXPECT_EQ(JoinBodies(GoodFrames(sink.frames, TZ_FRAME_AUDIO)), Filler(30));
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
