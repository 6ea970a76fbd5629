/*
 * Builds FLV streams tag by tag and checks the frame records that come out, both from streams fed
 * in memory and from files that are indexed and read again. A video sequence header yields a
 * record with an empty body and sets the parameter sets put before later key frames. An audio
 * configuration yields no record but decides the ADTS header of the AAC frames after it. Several
 * tests therefore depend on the order of the tags and on which configuration was in force at each
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/flv.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

Frames Parse(std::initializer_list<Bytes> tags)
{
    return ParseStream(TZ_STREAM_FLV, Join(tags));
}

// The sets are dummies that need not parse: they are copied, each behind a four-byte start code,
// ahead of the key frame's own unit.
const Bytes kHeader = FlvAvcHeaderTag(FromHex("67 AA"), FromHex("68 BB"));
const Bytes kKeyFrame = FlvAvcTag(true, {FromHex("65 88")});

TEST(Flv, DescribesAudio)
{
    // The first data byte packs codec (4 bits), rate (2), sample size (1) and stereo (1). 77 is
    // codec 7, rate 1, 16 bits, stereo: G.711 A-law at 11000. For AAC the configuration outranks
    // these bits: 12 10 gives 44100 and two channels though AE says mono. Where it has no usable
    // value the tag's bits fill in: the rate for index 12 (16 08), the channels for 0 (11 80).
    const struct {
        const char* config;
        const char* data;
        const char* body;
        Values codecRateBitsChannelsSeq;
    } cases[] = {
        {"", "2F 11", "2F 11", {TZ_ENCODE_NONE, 44000, 16, 2, 1}},
        {"", "34 11", "34 11", {TZ_AUDIO_PCM8, 11000, 8, 1, 1}},
        {"", "3A 11", "3A 11", {TZ_AUDIO_PCM16, 22000, 16, 1, 1}},
        {"", "82 11", "82 11", {TZ_AUDIO_G711U, 5500, 16, 1, 1}},
        {"", "0E 11", "0E 11", {TZ_AUDIO_PCM16, 44000, 16, 1, 1}},
        {"", "12 11", "12 11", {TZ_AUDIO_ADPCM, 5500, 16, 1, 1}},
        {"", "77 11", "77 11", {TZ_AUDIO_G711A, 11000, 16, 2, 1}},
        // Speex, with the rate bits that GStreamer and FFmpeg give it
        {"", "B2 11", "B2 11", {TZ_ENCODE_NONE, 16000, 16, 1, 1}},
        {"", "B6 11", "B6 11", {TZ_ENCODE_NONE, 16000, 16, 1, 1}},
        {"14 88", "AF 01 11", "FF F1 64 40 01 1F FC 11", {TZ_AUDIO_AAC, 12000, 16, 1, 1}},
        {"16 08", "AF 01 11", "FF F1 70 40 01 1F FC 11", {TZ_AUDIO_AAC, 44000, 16, 1, 1}},
        {"12 10", "AE 01 11", "FF F1 50 80 01 1F FC 11", {TZ_AUDIO_AAC, 44100, 16, 2, 1}},
        {"11 80", "AF 01 11", "FF F1 4C 00 01 1F FC 11", {TZ_AUDIO_AAC, 48000, 16, 2, 1}},
        {"14 88", "AF 02 11", "", {TZ_AUDIO_AAC, 44000, 16, 2, 0}},
    };
    for (const auto& [config, data, body, expected] : cases) {
        const Frames frames = Parse(
            {FlvAudioTag(Join({FromHex("AF 00"), FromHex(config)})), FlvAudioTag(FromHex(data), 0x12345678)});
        // The configuration tag in front makes no record, so the one frame is the data tag's.
        ASSERT_EQ(frames.size(), 1u) << data;
        const TZ_FRAME_INFO& info = frames[0].info;
        EXPECT_EQ(
            (Values{info.encodeType, info.samplesPerSec, info.bitsPerSample, info.channels, info.frameSeq}),
            expected);
        EXPECT_EQ(frames[0].body, FromHex(body));
        // FLV splits the time into 24 low bits and a byte of high bits, so 0x12 shows that both
        // parts are joined.
        EXPECT_EQ(info.timeStamp, 0x12345678);
    }
}

TEST(Flv, LengthsAreBoundedByTheirTag)
{
    // A zero length gives a bare start code. A length past the end of the tag, or stray bytes too
    // few for a length, empties the whole body, even the units read before it. The broken sequence
    // header must leave the earlier sets in place, which the key frame behind it shows.
    const std::pair<const char*, const char*> cases[] = {
        {"27 01 000000 00000001 41 00000000 00000001 41", "00000001 41 00000001 00000001 41"},
        {"27 01 000000 00000001 41 00000002 41", ""},
        {"17 01 000000 FFFFFFFF 65", ""},
        {"17 01 000000 00000001 65 00", ""},
        {"17 00 000000 01 64 00 1F FF E1 0001 67 01 0005 68", ""},
        {"17 00", ""},
        {"17 02 000000", ""},
        {"14 11 22", ""},
    };
    for (const auto& [data, body] : cases) {
        const Frames frames = Parse({kHeader, FlvVideoTag(FromHex(data)), kKeyFrame});
        ASSERT_EQ(frames.size(), 3u) << data;
        EXPECT_EQ(frames[1].body, FromHex(body)) << data;
        EXPECT_EQ(frames[2].body, FromHex("00000001 67AA 00000001 68BB 00000001 6588")) << data;
    }
}

// The records are kept, for their times and numbers; a filter or a seek for pictures passes them over.
TEST(Flv, ARecordWithoutBytesIsNoPicture)
{
    // A sequence header before each key frame, and behind the pictures the other tags that make none.
    const Sample flv = WriteFlv(H264Clip());
    // Three tags that make no picture: an end of sequence, an unsupported codec, and a length that
    // exceeds its tag.
    const TempFile file(
        Join({flv.bytes, FlvVideoTag(FromHex("17 02 000000")), FlvVideoTag(FromHex("14 11 22")),
              FlvVideoTag(FromHex("17 01 000000 FFFFFFFF 65"))}));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_FLV});
    EXPECT_EQ(host.frames, ParseStream(TZ_STREAM_FLV, ReadFile(file.Path())));
    const Frames video = GoodFrames(host.frames, TZ_FRAME_VIDEO);
    ASSERT_EQ(video.size(), flv.video.size());
    const auto keyFrames =
        static_cast<int32_t>(std::ranges::count(flv.video, TZ_SUBTYPE_I, &Picture::subType));
    ASSERT_GT(keyFrames, 1);
    size_t empty = 0;
    for (const Frame& frame : host.frames) {
        if (frame.info.frameType == TZ_FRAME_VIDEO && frame.data.empty()) {
            EXPECT_EQ(frame.info.frameSubType, TZ_SUBTYPE_NONE) << frame;
            ++empty;
        }
    }
    // One empty record for the sequence header before each key frame, plus the three tags added
    // above.
    EXPECT_EQ(empty, static_cast<size_t>(keyFrames + 3));

    const auto count = [&](int32_t filter) {
        int32_t counted = -1;
        EXPECT_EQ(TZ_GetIndexCount(host.Handle(), filter, &counted), TZ_SUCCESS);
        return counted;
    };
    EXPECT_EQ(count(TZ_FILTER_ALL), static_cast<int32_t>(host.frames.size()));
    EXPECT_EQ(count(TZ_FILTER_VIDEO_I | TZ_FILTER_VIDEO_P | TZ_FILTER_VIDEO_B),
              static_cast<int32_t>(video.size()));
    // Sized for all records, so a filter that let the empty ones through would show up in the
    // count and not be cut off.
    std::vector<FRAME_POS_INFO> positions(host.frames.size());
    std::vector<TZ_FRAME_INFO> frames(host.frames.size());
    int32_t copied = 0;
    ASSERT_EQ(TZ_GetAllIndex(host.Handle(), TZ_FILTER_VIDEO_I, positions.data(), frames.data(),
                             static_cast<int32_t>(frames.size()), &copied),
              TZ_SUCCESS);
    ASSERT_EQ(copied, keyFrames);
    EXPECT_EQ(count(TZ_FILTER_VIDEO_I), copied);
    for (int32_t n = 0; n < copied; ++n) {
        ASSERT_EQ(TZ_GetFrameByIndex(host.Handle(), &positions[n], &frames[n]), TZ_SUCCESS);
        EXPECT_FALSE(Frame(frames[n]).body.empty()) << n;
    }
}

TEST(Flv, AWrongPreviousTagSizeMarksAWholeFrame)
{
    Bytes damaged = kKeyFrame;
    // The last byte is the low end of the size field behind the tag. The frame itself is whole, so
    // it is delivered but marked, and parsing picks up again after the filler.
    ++damaged.back();
    const Frames frames = Parse({damaged, Filler(7), kKeyFrame});
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{TZ_STATUS_BAD_FRAME, TZ_STATUS_OK}));
    EXPECT_EQ(frames.at(0).body, FromHex("00000001 6588"));
}

TEST(Flv, FollowsAChangeOfCodec)
{
    const Bytes mpeg4 = FlvVideoTag(Join({{0x19}, Mpeg4Clip()[0].bytes}));
    const Frames frames = GoodFrames(Parse({mpeg4, WriteFlv(H264Clip()).bytes}), TZ_FRAME_VIDEO);
    EXPECT_EQ(frames.at(0).info.encodeType, TZ_VIDEO_MPEG4);
    EXPECT_EQ(frames.at(1).info.encodeType, TZ_VIDEO_H264);
    // Both clips are 176 wide, so the one MPEG-4 frame and all H.264 frames must agree; a size
    // lost at the switch would show.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::width), Values(1 + H264Clip().size(), 176));
}

TEST(Flv, TinyKeyFramesCannotMultiplyAHugeParameterSet)
{
    ByteWriter block;
    // Each key frame would carry 130000 bytes of sets, so about 130 KB of input could grow to 130
    // MB. The host must stop with an overflow before 300 frames, and still parse the next block.
    block.Add(FlvAvcHeaderTag(Filler(65000), Filler(65000)));
    for (int i = 0; i < 1000; ++i) {
        block.Add(kKeyFrame);
    }
    StreamHost host(TZ_STREAM_FLV);
    EXPECT_LT(host.Feed(block.Take()).size(), 300u);
    EXPECT_EQ(host.Failure(), TZ_ERR_BUFFER_OVERFLOW);
    EXPECT_EQ(host.Feed(kKeyFrame).size(), 1u);
}

TEST(Flv, EachFrameHasTheConfigurationInForceAlsoWhenReadAgain)
{
    const Bytes sound = FlvAudioTag(FromHex("AF 01 11"));
    const TempFile file(Join({kHeader, FlvAudioTag(FromHex("AF 00 12 10")), kKeyFrame, sound,
                              FlvAvcHeaderTag(FromHex("67 CC CC"), FromHex("68 DD")), kKeyFrame,
                              FlvAudioTag(FromHex("AF 00 14 88")), sound}));
    // The second and third audio or video configurations differ from the first, so a second read
    // that used the latest one would return wrong bytes for the early frames.
    const char* const bodies[] = {
        "", "00000001 67AA 00000001 68BB 00000001 6588",   "FF F1 50 80 01 1F FC 11",
        "", "00000001 67CCCC 00000001 68DD 00000001 6588", "FF F1 64 40 01 1F FC 11"};
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_FLV});
    ASSERT_EQ(host.frames.size(), std::size(bodies));
    for (size_t n = 0; n < std::size(bodies); ++n) {
        EXPECT_EQ(host.frames[n].body, FromHex(bodies[n]));
        EXPECT_EQ(host.Reread(n), host.frames[n]);
    }
}

// Has its teeth under the thread sanitizer.
TEST(Flv, RereadsRunBesideAPassThatChangesTheConfiguration)
{
    constexpr int32_t kCount = 2000;
    ByteWriter tags;
    for (int32_t i = 0; i < kCount; ++i) {
        // Numbers each picture set, so that a body tells which configuration it was built with.
        // The count must stay below 65536 to fit the two bytes.
        tags.Add(FlvAvcHeaderTag(FromHex("67"), ByteWriter().U8(0x68).U16BE(i).Take())).Add(kKeyFrame);
    }
    const TempFile file(tags.Take());
    const int32_t handle = TZ_CreateFileParserEx(TZ_STREAM_FLV, file.Path().c_str(), nullptr, nullptr);
    ASSERT_NE(handle, 0);
    for (int32_t i = 0; i < kCount; ++i) {
        FRAME_POS_INFO position;
        TZ_FRAME_INFO record;
        // Header records take the even indexes and key frames the odd ones, hence 2 * i + 1. The
        // progress is fetched after a failed lookup and judged after the next one, so a record
        // that arrives just as the pass reaches 100 is still found.
        for (uint32_t percent = 0; TZ_GetOneIndex(handle, 2 * i + 1, &position, &record) != TZ_SUCCESS;) {
            ASSERT_LT(percent, 100u);
            TZ_GetProcess(handle, &percent);
        }
        ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &record), TZ_SUCCESS);
        // Start code and 67 take bytes 0 to 4, the next start code and 68 bytes 5 to 9, so the
        // number stands in 10 and 11.
        ASSERT_EQ(record.frameBody[10] << 8 | record.frameBody[11], i);
    }
    TZ_Destroy(handle);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
