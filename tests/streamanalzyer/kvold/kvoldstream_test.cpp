/*
 * Writes streams in the older KVOLD forms, pure audio, KVPT, New and HB, and checks how the parser
 * tells them apart, hands over between them and recovers from damage. A frame is confirmed by what
 * stands behind it, which is why the fixture's Parse ends each stream with a further code. Some
 * tests index a file through FileHost instead, where offsets and the file's end matter as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/datetime.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/kvold.h"
#include "support/writers/raw.h"

namespace Korvane::Tessaro::Test {
namespace {

using Info = TZ_FRAME_INFO;
using Values = std::vector<int32_t>;

class OlderFormats : public testing::Test {
protected:
    // The parts and a code that lets the last frame out, whole and byte by byte with the same outcome.
    static Frames Parse(std::initializer_list<Bytes> parts)
    {
        const Bytes stream = Join({Join(parts), FromHex("00 00 01 F0")});
        const Frames frames = ParseStream(TZ_STREAM_KVOLD, stream);
        EXPECT_EQ(ParseStream(TZ_STREAM_KVOLD, stream, 1), frames);
        return frames;
    }

    // The order of these members counts, because they are initialised from top to bottom: m_key
    // and m_delta refer into m_clip, and the frames below are written from them.
    const Clip m_clip = Mpeg4Clip();
    const Picture& m_key = m_clip[0];
    const Picture& m_delta = m_clip[1];
    const Bytes m_audio = Mpeg4AudioFrame(Filler(20));
    const Bytes m_longAudio = Mpeg4AudioFrame(Filler(20), TZ_AUDIO_G711A, 2, 16);
    const Bytes m_newKey = NewFrame().Write(m_key);
    const Bytes m_newDelta = NewFrame().Write(m_delta);
    const Bytes m_kvptKey = KvptFrame(m_key.bytes);
};

TEST_F(OlderFormats, PureAudioIsReportedInTheFormOfItsFirstSoundFrame)
{
    // The first frame settles on the short form, a header of 8 bytes in front of 20 of sound. The
    // long frame is therefore refused with a record of 4 bytes, which still takes number 3.
    const Frames frames =
        Parse({Mpeg4AudioFrame(Filler(20), TZ_AUDIO_PCM8, 9), m_audio, m_longAudio, m_audio});
    EXPECT_EQ(Column(frames, &Info::valid), (Values{0, 0, 2, 0}));
    EXPECT_EQ(Column(frames, &Info::frameDataLen), (Values{28, 28, 4, 28}));
    EXPECT_EQ(Column(frames, &Info::frameSeq), (Values{1, 2, 3, 4}));
    EXPECT_EQ(Column(frames, &Info::streamType), Values(4, TZ_STREAM_NEW));
    const Info& first = frames.at(0).info;
    EXPECT_EQ((Values{first.encodeType, first.samplesPerSec, first.bitsPerSample, first.channels}),
              (Values{7, 48000, 8, 1}));

    // The short frame has stray bytes instead of a code behind it, so it is reported as bad and
    // does not settle the form; the long frames behind it do.
    const Frames longForm = Parse({m_audio, Filler(3), m_longAudio, m_longAudio});
    EXPECT_EQ(Column(longForm, &Info::valid), (Values{2, 0, 0}));
    EXPECT_EQ(Column(longForm, &Info::streamType), (Values{4, 5, 5}));
}

TEST_F(OlderFormats, TheHandOverLosesNoFrameAndNoNumber)
{
    const Frames kvpt = Parse({m_audio, m_audio, m_kvptKey, m_audio});
    EXPECT_EQ(Column(kvpt, &Info::valid), Values(4, 0));
    EXPECT_EQ(Column(kvpt, &Info::streamType), (Values{4, 6, 3, 6}));
    // The audio goes on with 3 after the format has become known, while the video begins at 1.
    EXPECT_EQ(Column(kvpt, &Info::frameSeq), (Values{1, 2, 1, 3}));

    // These 42 bytes hold codes but do not decide the format. They must neither yield a record nor
    // stop the audio from counting on.
    const Bytes tellsNothing = Join({FromHex("00 00 01 FD"), Filler(30), FromHex("00 00 01 B6 00 00 01 B0")});
    const Bytes aux = NewAuxFrame(1, 12, Filler(9));
    const Frames frames = Parse({m_audio, tellsNothing, m_audio, aux, m_newKey, aux, m_audio});
    EXPECT_EQ(Column(frames, &Info::valid), Values(6, 0));
    EXPECT_EQ(Column(frames, &Info::frameType), (Values{2, 2, 3, 1, 3, 2}));
    EXPECT_EQ(Column(frames, &Info::frameSeq), (Values{1, 2, 1, 1, 2, 3}));
}

TEST_F(OlderFormats, ABadFrameKeepsItsLengthButSwallowsNoOther)
{
    for (const Bytes& frame : {m_kvptKey, m_newKey}) {
        const Bytes cutShort(frame.begin(), frame.end() - 50);
        // The first frame is complete but followed by 9 stray bytes, so it is bad and keeps its
        // full data. The second lacks 50 bytes and must end where the next frame begins. Six bytes
        // of 0xFF behind the third do it no harm, and its number 3 shows that the bad ones were
        // counted.
        const Frames frames = Parse({frame, Filler(9), cutShort, frame, Bytes(6, 0xFF), m_audio});
        ASSERT_EQ(Column(frames, &Info::valid), (Values{2, 2, 0, 0}));
        EXPECT_EQ(frames[0].data, frame);
        EXPECT_EQ(frames[1].data, cutShort);
        EXPECT_EQ(frames[2].info.frameSeq, 3);
    }
    // Read as little-endian the length is 0xFFFFFFFC, to which adding 4 would already wrap a
    // 32-bit sum to 0. The frame behind must still be found.
    const Frames frames = Parse({FromText("KVPT"), FromHex("FC FF FF FF"), Filler(9), m_kvptKey});
    EXPECT_EQ(Column(frames, &Info::valid), (Values{2, 0}));
}

TEST_F(OlderFormats, KvptReadsTheCamerasHeaders)
{
    const Bytes userData = FromHex("00 00 01 B2 C0 C0 C0 C0 C0 C0 1E");
    const Bytes group = FromHex("00 00 01 B3 52 97 80");  // 10:20:30
    // The second frame brings a new width and a rate of 30, the 0x1E at the end of its user data.
    // The third has no such headers and keeps both.
    const Frames frames = Parse({m_kvptKey, KvptFrame(Join({userData, group, FromHex("00 00 01 B6 10")})),
                                 KvptFrame(FromHex("00 00 01 B6 90"))});
    ASSERT_EQ(Column(frames, &Info::frameSubType), (Values{0, 0, 1}));
    EXPECT_EQ(Column(frames, &Info::width), (Values{176, 352, 352}));
    EXPECT_EQ(Column(frames, &Info::frameRate), (Values{25, 30, 30}));
    EXPECT_EQ(Column(frames, &Info::timeStamp), Values(3, 0));
    EXPECT_EQ(DateOf(frames[1].info), (DATE_TIME_INFO{0, 0, 0, 10, 20, 30}));
}

TEST_F(OlderFormats, NewPicturesAndAudioInheritFromTheIHeader)
{
    // The year sits in the upper 6 bits as an offset from 2000, so 2063 is the last that fits.
    // Month, day and time remain those of kPackedDate.
    const auto inYear = [](uint32_t year) { return (year - 2000) << 26 | (kPackedDate & 0x03FFFFFF); };
    const struct {
        NewFrame header;
        int32_t width;
        int32_t height;
        // What the headers state is not always what comes out: with 4 and 192 the years 2036, 2052
        // and 2063 become 2020, 2010 and 2005, while 193 keeps 2052. A rate byte of 0 gives 25,
        // and 0x7E, which is 126, gives 30.
        Values expected;  // codec, rate, deinterlace, media flag, year
    } cases[] = {
        {{4, true, 0xF1, 0x19, inYear(2019)}, 704, 576, {4, 25, 0, 1, 2019}},
        {{4, false, 2, 0x00, inYear(2036)}, 640, 480, {1, 25, 2, 2, 2020}},
        {{192, true, 2, 0x0C, inYear(2052)}, 352, 480, {4, 12, 1, 2, 2010}},
        {{192, false, 0, 0x7E, inYear(2063)}, 352, 288, {1, 30, 3, 0, 2005}},
        {{193, false, 0, 0x19, inYear(2052)}, 352, 576, {1, 25, 0, 0, 2052}},
    };
    for (const auto& [header, width, height, expected] : cases) {
        const Frames frames =
            Parse({header.Write({m_key.bytes, TZ_SUBTYPE_I, width, height}), header.Write(m_delta), m_audio});
        ASSERT_EQ(Column(frames, &Info::width), (Values{width, width, 0}));
        const Info& info = frames[1].info;
        EXPECT_EQ((Values{info.encodeType, info.frameRate, info.deinterlace, info.mediaFlag, info.year}),
                  expected);
        EXPECT_EQ(DateOf(frames[2].info), (DATE_TIME_INFO{expected[4], 2, 29, 13, 45, 59}));
    }
}

TEST_F(OlderFormats, NewNumbersOnlyPicturesThatHaveASize)
{
    const Bytes noHeight = NewFrame().Write({m_key.bytes, TZ_SUBTYPE_I, 176, 0});
    const Frames frames = Parse({m_newDelta, noHeight, m_newDelta, m_newKey, m_newDelta});
    // Five frames go in and three come out. The numbering starts with m_newKey, the first picture
    // that has both width and height; what comes out before it has number 0.
    EXPECT_EQ(Column(frames, &Info::frameSeq), (Values{0, 1, 2}));
}

// A header whose length leaves the file describes nothing: the pictures behind it keep the last good I
// header.
TEST_F(OlderFormats, AnIHeaderWhoseLengthLeavesTheFileLeavesNoTrace)
{
    Bytes leaves = NewFrame().Write({Filler(30), TZ_SUBTYPE_I, 704, 576});
    // Three bytes of the length become 0xFF, so it is at least 0xFFFFFF, almost 16 MiB and far
    // more than the file holds.
    std::ranges::fill(std::span(leaves).subspan(12, 3), 0xFF);
    const TempFile file(Join({m_newKey, leaves, m_newDelta, m_audio}));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_KVOLD});
    EXPECT_EQ(Column(host.frames, &Info::width), (Values{176, 176, 0}));
    EXPECT_EQ(Column(host.frames, &Info::frameSeq), (Values{1, 2, 1}));
}

TEST_F(OlderFormats, NewTakesFramesOfAnySizeInSmallBlocks)
{
    const Picture large = {Join({m_key.bytes, Filler(300000)}), TZ_SUBTYPE_I, 176, 144};
    // The delta picture serves to end the large one. Nothing follows the delta itself, so it is
    // not among the good frames.
    const Frames frames = ParseStream(TZ_STREAM_KVOLD, Join({NewFrame().Write(large), m_newDelta}), 1400);
    EXPECT_TRUE(JoinBodies(GoodFrames(frames, TZ_FRAME_VIDEO)) == large.bytes);
}

TEST_F(OlderFormats, AnAuxiliaryFramesKindTellsItsHeader)
{
    const Bytes payload = Filler(30);
    // For kinds 7, 4 and 6 the header lengths 12, 17 and 16 are taken off and the body is the
    // payload. For kind 3 the 5 bytes stay in the body, 5 + 30 = 35. The frame without a payload
    // is bad.
    const Frames frames = Parse({m_newKey, NewAuxFrame(7, 12, payload), NewAuxFrame(4, 17, payload),
                                 NewAuxFrame(6, 16, {}), NewAuxFrame(3, 5, payload)});
    EXPECT_EQ(Column(frames, &Info::valid), (Values{0, 0, 0, 2, 0}));
    EXPECT_EQ(Column(frames, &Info::frameBodyLen),
              (Values{static_cast<int32_t>(m_key.bytes.size()), 30, 30, 0, 35}));
}

// The first chunk ends inside picture 0, the second inside picture 4; picture 12 begins in the fifth.
TEST_F(OlderFormats, HbResumesAtTheNextIFrameAfterLosingStep)
{
    // The additional key picture at the end lets the clip's last picture out and is itself not
    // reported.
    const Bytes video = Join({JoinPictures(m_clip), m_key.bytes});
    const std::vector<Bytes> chunks = HbChunks(video, 0, 12);
    const std::vector<Bytes> faster = HbChunks(video, 0, 30);
    const auto from = [](const std::vector<Bytes>& all, size_t first) {
        ByteWriter joined;
        std::ranges::for_each(std::span(all).subspan(first), [&](const Bytes& chunk) { joined.Add(chunk); });
        return joined.Take();
    };
    // The expected bodies are pictures 0 to 3 and then those from the given one on, so 4 means
    // that nothing is lost.
    const auto pictures = [&](std::ptrdiff_t resumed) {
        return Join({JoinPictures({m_clip.begin(), m_clip.begin() + 4}),
                     JoinPictures({m_clip.begin() + resumed, m_clip.end()})});
    };
    const Frames whole = Parse({from(chunks, 0)});
    EXPECT_TRUE(JoinBodies(whole) == pictures(4));
    EXPECT_EQ(Column(whole, &Info::frameRate), Values(m_clip.size(), 12));
    EXPECT_EQ(Column(whole, &Info::streamType), Values(m_clip.size(), TZ_STREAM_HB));

    const Bytes start = Join({chunks[0], chunks[1]});
    // Without the third chunk pictures 4 to 17 are lost. Stray bytes behind it, or a change to the
    // other rate, cost 4 to 11. Picture 4 is dropped each time, because its beginning came in
    // before the break.
    EXPECT_TRUE(JoinBodies(Parse({start, from(chunks, 3)})) == pictures(18)) << "a gap";
    EXPECT_TRUE(JoinBodies(Parse({start, chunks[2], Filler(5), from(chunks, 3)})) == pictures(12))
        << "damage";
    EXPECT_TRUE(JoinBodies(Parse({start, from(faster, 2)})) == pictures(12)) << "another rate";
}

TEST_F(OlderFormats, ASliceOfPureAudioIsIndexedAtItsPlaceToItsLastFrame)
{
    const Bytes other = Mpeg4AudioFrame(Filler(20, 2));
    const TempFile file(Join({m_audio, other, other, WriteKvpt(m_clip).bytes}));
    // Each audio frame takes 28 bytes, so they begin at 0, 28 and 56. The slice includes the frame
    // that begins at its end, 56, whose body follows 8 bytes later at 64. The other filling would
    // give away a reread from offset 0.
    const FileHost host(file.Path(), {.slice = {{28, 56}}});
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.positions[1].frameOffset, 56);
    EXPECT_EQ(host.positions[1].bodyOffset, 64);
    EXPECT_EQ(host.Reread(0).value().data, other);
}

TEST_F(OlderFormats, IndexingEndsWhereHbBegins)
{
    // Reaching HB counts as a regular end: the audio frame ahead of it stays indexed, the result
    // is success and the progress still arrives at 100.
    const TempFile file(Join({m_audio, HbChunks(m_key.bytes, 1)[0], WriteHb(m_clip).bytes}));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_KVOLD});
    EXPECT_EQ(Column(host.frames, &Info::streamType), Values{TZ_STREAM_NEW});
    EXPECT_EQ(host.result, TZ_SUCCESS);
    EXPECT_EQ(host.progress.back(), 100);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
