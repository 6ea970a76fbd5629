/*
 * Runs one table of recording formats through shared tests for inheritance, damage and block
 * kinds, then tests what is peculiar to single formats. A shared test wraps clip pictures with a
 * format's writer, may spoil a length with WithLength, and reads the records back through
 * ParseWrapped, which adds a closing frame and removes its record again. The number, time and rate
 * in the table let one assertion serve several formats. Some tests use a file or a host that is
 * fed repeatedly, because the end of a file and a cleared buffer are cases that a single pass
 * cannot show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/datetime.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/makers.h"
#include "support/writers/raw.h"

namespace Korvane::Tessaro::Test {
namespace {

using Info = TZ_FRAME_INFO;
using Values = std::vector<int32_t>;
using Wrap = Bytes (*)(const Bytes&);

// One row of expectations for a format. An offset of 0 means that the row has no length field, and
// the length tests then pass it by; the other defaults are what the records should show when a row
// states nothing else.
struct Maker {
    const char* name;
    int32_t type;
    Wrap wrap;
    size_t lengthOffset = 0;  // of a 32-bit length field
    bool hasNumber = false;
    int32_t timeStamp = 0;
    int32_t frameRate = 25;
};

// Writers that take further arguments are wrapped in lambdas, because a Wrap pointer passes just
// the payload. Dvr must stay first: other tests take its length offset from kMakers[0].
const Maker kMakers[] = {
    {"Dvr", TZ_STREAM_DVR, DvrFrame, 4},
    {"HuangHe", TZ_STREAM_HUANGHE, HuangHeFrame, 4, true, kMakerTime},
    {"Lvff", TZ_STREAM_LVFF, LvffFrame, 4, false, kMakerTime, kMakerRate},
    {"Sanli", TZ_STREAM_SANLI, [](const Bytes& b) { return SanliFrame(b); }, 4},
    {"Pu8000", TZ_STREAM_PU8000, [](const Bytes& b) { return Pu8000Frame(b, 8); }, 16},
    {"Tdwy", TZ_STREAM_TDWY, TdwyFrame, 20, true, kMakerTime},
    {"HengYi", TZ_STREAM_HENGYI, [](const Bytes& b) { return HengYiFrame(b); }, 14},
    {"LangChi", TZ_STREAM_LANGCHI, LangChiFrame, 20, true, kMakerTime},
    {"Dali", TZ_STREAM_DALI, [](const Bytes& b) { return DaliH264Frame(b); }, 20, false, kMakerTime},
    {"Mdvrx", TZ_STREAM_MDVRX, [](const Bytes& b) { return MdvrxFrame(b, false); }},
    {"Zwsj", TZ_STREAM_ZWSJ, ZwsjFrame},
};

// The first `count` records of the stream, with a frame behind it that lets the last one out.
Frames ParseWrapped(const Maker& maker, const Bytes& stream, size_t count)
{
    Frames frames = ParseStream(maker.type, Join({stream, maker.wrap(Filler(200))}));
    EXPECT_GE(frames.size(), count);
    frames.resize(count);
    return frames;
}

Bytes WithLength(const Maker& maker, Bytes frame, uint32_t length)
{
    // Dali's field is big-endian, the others little-endian. The row must have a length field,
    // since offset 0 would overwrite the start of the frame.
    const Bytes field =
        maker.type == TZ_STREAM_DALI ? ByteWriter().U32BE(length).Take() : ByteWriter().U32LE(length).Take();
    std::ranges::copy(field, &frame[maker.lengthOffset]);
    return frame;
}

class MakerStreams : public testing::Test {
protected:
    const Clip m_h264 = H264Clip();
    const Clip m_mpeg4 = Mpeg4Clip();
    // These refer into the clips above, so the clips must be declared first: members are
    // initialised in the order of declaration.
    const Bytes& m_key = m_h264[0].bytes;
    const Bytes& m_delta = m_h264[1].bytes;
};

TEST_F(MakerStreams, DescribePicturesOfEitherCodecAndInheritFromTheKeyFrame)
{
    for (const Maker& maker : kMakers) {
        for (const auto& [clip, codec] :
             {std::pair<Clip, int32_t>(m_h264, TZ_VIDEO_H264_ALT), {m_mpeg4, TZ_VIDEO_MPEG4}}) {
            if (maker.type == TZ_STREAM_DALI && codec == TZ_VIDEO_MPEG4) {
                continue;  // that has a framing of its own
            }
            SCOPED_TRACE(testing::Message() << maker.name << ", codec " << codec);
            const Bytes delta = maker.wrap(clip[1].bytes);
            // The first delta comes before a key frame and so has no codec, size or rate; the same
            // bytes behind the key frame take these from it.
            const Frames frames = ParseWrapped(maker, Join({delta, maker.wrap(clip[0].bytes), delta}), 3);
            EXPECT_EQ(frames[2].data, delta);
            EXPECT_EQ(frames[2].body, clip[1].bytes);
            EXPECT_EQ(Column(frames, &Info::streamType), Values(3, maker.type));
            EXPECT_EQ(Column(frames, &Info::frameSubType), (Values{1, 0, 1}));
            EXPECT_EQ(Column(frames, &Info::encodeType), (Values{0, codec, codec}));
            EXPECT_EQ(Column(frames, &Info::height), (Values{0, 144, 144}));
            EXPECT_EQ(Column(frames, &Info::frameRate), (Values{0, maker.frameRate, maker.frameRate}));
            EXPECT_EQ(Column(frames, &Info::deinterlace), (Values{0, 2, 2}));
            EXPECT_EQ(Column(frames, &Info::timeStamp), Values(3, maker.timeStamp));
            EXPECT_EQ(Column(frames, &Info::frameSeq),
                      (maker.hasNumber ? Values(3, kMakerNumber) : Values{1, 2, 3}));
        }
    }
}

TEST_F(MakerStreams, KeepTheFirstCodecThatAPayloadOrATagTells)
{
    const Frames dvr =
        ParseStream(TZ_STREAM_DVR, Join({DvrFrame(Filler(50)), DvrFrame(m_key), DvrFrame(m_mpeg4[0].bytes)}));
    EXPECT_EQ(Column(dvr, &Info::encodeType), (Values{0, 2, 2}));

    const Bytes mpeg4 = m_mpeg4[0].bytes;
    // The tag says H264 over an MPEG-4 payload. Were the payload believed first, the codec kept
    // for the second frame would be MPEG-4. The closing 03wb ends that second frame, as Mdvrx has
    // no length to end it by.
    const Bytes mdvrx = Join({MdvrxFrame(mpeg4, true, "H264"), MdvrxFrame(m_key, true), FromText("03wb")});
    EXPECT_EQ(ParseStream(TZ_STREAM_MDVRX, mdvrx).at(1).info.encodeType, 2);
    const Bytes langChi = Join({LangChiExtendedFrame(m_mpeg4[0], "H264"), LangChiExtendedFrame(m_h264[0])});
    EXPECT_EQ(ParseStream(TZ_STREAM_LANGCHI, langChi).at(1).info.encodeType, 2);
}

TEST_F(MakerStreams, AnImpossibleLengthCostsOnlyItsFrame)
{
    for (const Maker& maker : kMakers) {
        const Bytes good = maker.wrap(m_key);
        // One past the limit, one that is negative as a signed number, and one that wraps to 0
        // when 8 is added in 32 bits.
        std::vector<uint32_t> lengths = {TZ_MAX_FRAME_SIZE + 1, 0x80000000, 0xFFFFFFF8};
        // One byte is enough for a little-endian field as long as an empty frame states less than
        // 256. For Dali it is the top byte, which is 0, so Dali gets no length shorter than its
        // header.
        const uint32_t emptyLength = maker.wrap({})[maker.lengthOffset];
        if (emptyLength != 0) {
            lengths.push_back(emptyLength - 1);  // shorter than the header
        }
        for (const uint32_t length : maker.lengthOffset != 0 ? lengths : std::vector<uint32_t>()) {
            SCOPED_TRACE(testing::Message() << maker.name << ", length " << length);
            const Bytes bad = WithLength(maker, maker.wrap(Filler(100)), length);
            const Frames frames = ParseWrapped(maker, Join({bad, good}), 2);
            EXPECT_EQ(Column(frames, &Info::valid), (Values{2, 0}));
            EXPECT_EQ(frames[0].data.size(), maker.type == TZ_STREAM_PU8000 ? 8 : bad.size());
            EXPECT_EQ(frames[1].data, good);
        }
    }
}

TEST_F(MakerStreams, AFrameThatNoCodeFollowsReachesToTheNext)
{
    for (const Maker& maker : kMakers) {
        if (maker.lengthOffset == 0 || maker.type == TZ_STREAM_PU8000) {
            continue;
        }
        SCOPED_TRACE(maker.name);
        // Nine bytes too many, or 50 - 9 = 41 too few: in both, the place that the length points
        // to holds no header.
        const Bytes tooLong = Join({maker.wrap(m_key), Filler(9)});
        const Bytes tooShort(tooLong.begin(), tooLong.end() - 50);
        const Bytes delta = maker.wrap(m_delta);
        const Frames frames = ParseWrapped(maker, Join({tooLong, delta, tooShort, delta}), 4);
        EXPECT_EQ(Column(frames, &Info::valid), (Values{2, 0, 2, 0}));
        EXPECT_EQ(frames[0].data, tooLong);
        EXPECT_EQ(frames[2].data, tooShort);
        // The bad frames are counted too, hence 4. The width on the next line can come just from
        // the damaged key frames, since the stream has no good one.
        EXPECT_EQ(frames[3].info.frameSeq, maker.hasNumber ? kMakerNumber : 4);
        EXPECT_EQ(frames[3].info.width, 176);
        const bool statesBody = maker.type == TZ_STREAM_DVR || maker.type == TZ_STREAM_DALI;
        EXPECT_EQ(frames[0].body.size(), statesBody ? m_key.size() + 9 : 0);
        // Side by side, the two are one stretch of damage.
        const Frames joined = ParseWrapped(maker, Join({tooLong, tooShort, delta}), 2);
        EXPECT_EQ(Column(joined, &Info::valid), (Values{2, 0}));
        EXPECT_EQ(joined[0].data, Join({tooLong, tooShort}));
    }
}

// Were each of them to read all that it claims, a run of such headers would take quadratic time.
TEST_F(MakerStreams, AFalseHeaderIsNotDescribedFromTheFramesThatItClaims)
{
    const Bytes claimed = DvrFrame(m_key);
    // The stated length ends inside the real frame, so no header lies there. The false header then
    // reports width 0, although the key frame that it covers is 176 wide.
    const Bytes header = WithLength(kMakers[0], DvrFrame({}), static_cast<uint32_t>(claimed.size() - 9));
    const Frames frames = ParseStream(TZ_STREAM_DVR, Join({header, claimed}));
    EXPECT_EQ(Column(frames, &Info::valid), (Values{2, 0}));
    EXPECT_EQ(Column(frames, &Info::width), (Values{0, 176}));
}

TEST_F(MakerStreams, BlocksOfOtherKindsAreReportedAsTheirFormatsSay)
{
    const Bytes payload = Filler(44);
    Bytes pu8000 = Pu8000Frame({});
    pu8000[4] = 2;
    // Data lengths are header plus payload, such as 24 + 44 = 68 for Dali, but the Pu8000 block
    // with 2 in byte 4 is a record of 8 bytes. SKIP in the middle of the Zwsj payload spoils the
    // block as a whole: 8 + 44 + 4 + 44 = 100.
    const struct {
        int32_t type;
        Bytes block;
        Values record;  // status, stream type, frame type, data length, body length
    } cases[] = {
        {TZ_STREAM_SANLI, SanliFrame(payload, 2), {2, TZ_STREAM_SANLI, 0, 76, 0}},
        {TZ_STREAM_HENGYI, HengYiFrame(payload, 3), {2, TZ_STREAM_HENGYI, 0, 66, 0}},
        {TZ_STREAM_DALI, DaliH264Frame(payload, 0), {2, TZ_STREAM_DALI, 0, 68, 44}},
        {TZ_STREAM_PU8000, pu8000, {2, 0, 0, 8, 0}},
        {TZ_STREAM_PU8000, Pu8000Frame(payload, 6), {0, TZ_STREAM_PU8000, 0, 68, 44}},
        {TZ_STREAM_TDWY, Join({FromHex("00 01 16 00"), payload}), {0, TZ_STREAM_TDWY, 0, 48, 44}},
        {TZ_STREAM_ZWSJ, ZwsjFrame(Join({payload, FromText("SKIP"), payload})), {2, 0, 0, 100, 0}},
        {TZ_STREAM_MDVRX, ByteWriter().Text("00dc").At(167).Take(), {2, TZ_STREAM_MDVRX, 0, 167, 0}},
    };
    for (const auto& [type, block, record] : cases) {
        const Maker& maker = *std::ranges::find(kMakers, type, &Maker::type);
        SCOPED_TRACE(maker.name);
        const Frames frames = ParseWrapped(maker, Join({block, maker.wrap(m_key)}), 2);
        const Info& info = frames[0].info;
        EXPECT_EQ((Values{info.valid, info.streamType, info.frameType, info.frameDataLen, info.frameBodyLen}),
                  record);
        EXPECT_EQ(frames[1].body, m_key);
        EXPECT_EQ(frames[1].info.frameSeq, maker.hasNumber ? kMakerNumber : 1);
    }
}

TEST_F(MakerStreams, AFileKeepsItsWholeLastFrameAndThoseBehindALengthThatLeavesIt)
{
    const Bytes tiny = FromHex("00 00 01 B6 50");
    const Bytes audio = Filler(320);
    // The bodies of a file's records are joined, so a frame that is lost or cut shows as missing
    // bytes. The audio case ends in 00 01, which also begins a Tdwy block. In the last two cases
    // the tiny frame with the altered length adds nothing, while the key frame beside it is kept.
    const struct {
        int32_t type;
        Bytes file;
        Bytes bodies;
    } cases[] = {
        {TZ_STREAM_TDWY, TdwyFrame(m_key), m_key},
        {TZ_STREAM_TDWY, Join({TdwyAudioFrame(audio), FromHex("00 01")}), audio},
        {TZ_STREAM_LANGCHI, Join({LangChiFrame(tiny), LangChiFrame(tiny)}), Join({tiny, tiny})},
        {TZ_STREAM_DALI, Join({FromText("DALIMP4"), DaliMpeg4Frame(tiny)}), tiny},
        {TZ_STREAM_MDVRX, Join({MdvrxFrame(Filler(40), false), FromText("03wb")}), Filler(40)},
        {TZ_STREAM_DVR, Join({WithLength(kMakers[0], DvrFrame(tiny), 100000), DvrFrame(m_key)}), m_key},
        {TZ_STREAM_DVR, Join({DvrFrame(m_key), WithLength(kMakers[0], DvrFrame(tiny), 9)}), m_key},
    };
    for (const auto& [type, bytes, bodies] : cases) {
        const TempFile file(bytes);
        EXPECT_EQ(JoinBodies(FileHost(file.Path(), {.streamType = type}).frames), bodies) << type;
    }
    // In a live stream the bytes that close a file are damage like any other.
    EXPECT_EQ(
        ParseStream(TZ_STREAM_TDWY, Join({TdwyFrame(m_key), Bytes(4, 0xFF), TdwyFrame({})})).at(0).info.valid,
        2);
}

TEST_F(MakerStreams, HengYiTakesItsRatesFromAFileHeaderAtTheStartOnly)
{
    // Five stray bytes before the file header do not keep it from being read. Kind 8 makes audio
    // records, which are counted apart from video, hence the numbers 1, 1, 2.
    const Bytes frames = Join({HengYiFrame(m_key), HengYiFrame(Filler(8), 8), HengYiFrame(Filler(8), 8)});
    const Frames with = ParseStream(TZ_STREAM_HENGYI, Join({Filler(5), HengYiFileHeader(), frames}), 1);
    EXPECT_EQ(Column(with, &Info::frameRate), (Values{kMakerRate, 0, 0}));
    EXPECT_EQ(Column(with, &Info::samplesPerSec), (Values{0, 16000, 16000}));
    EXPECT_EQ(Column(with, &Info::bitsPerSample), (Values{0, 16, 16}));
    EXPECT_EQ(Column(with, &Info::frameSeq), (Values{1, 1, 2}));

    // A file header between frames is passed over without a record of its own, and the defaults of
    // 25 and 0 stay.
    const Frames late = ParseStream(TZ_STREAM_HENGYI, Join({frames, HengYiFileHeader(), frames}), 1);
    EXPECT_EQ(Column(late, &Info::frameRate), (Values{25, 0, 0, 25, 0, 0}));
    EXPECT_EQ(Column(late, &Info::samplesPerSec), Values(6, 0));
}

TEST_F(MakerStreams, LangChisExtensionOverridesThePicturesSize)
{
    const Bytes stream = Join({LangChiExtendedFrame({m_key, TZ_SUBTYPE_I, 704, 576}), LangChiFrame(m_delta)});
    const Frames frames = ParseStream(TZ_STREAM_LANGCHI, stream);
    EXPECT_EQ(Column(frames, &Info::width), (Values{704, 704}));
    EXPECT_EQ(Column(frames, &Info::height), (Values{576, 576}));
}

TEST_F(MakerStreams, MdvrxSeesNoCodeInTheFirstHundredBytes)
{
    // 01dc at payload offset 35 is taken as data, giving 35 + 4 + 80 = 119 bytes, whereas the
    // header behind a 36-byte payload ends its frame. The limit lies between these two offsets,
    // and the empty frame closes the second.
    const Bytes payload = Join({Filler(35), FromText("01dc"), Filler(80)});
    const Bytes stream =
        Join({MdvrxFrame(payload, false), MdvrxFrame(Filler(36), false), MdvrxFrame({}, true)});
    const Frames frames = ParseStream(TZ_STREAM_MDVRX, stream);
    EXPECT_EQ(Column(frames, &Info::frameBodyLen), (Values{119, 36}));
    EXPECT_EQ(Column(frames, &Info::frameSubType), (Values{1, 1}));
}

TEST_F(MakerStreams, DaliFollowsItsFileHeadersWhereverTheBlocksEnd)
{
    // The block of another kind is bad, and is reported although a file header follows it.
    const Bytes stream = Join({FromText("DALIMP4DALI???"), DaliMpeg4Frame(m_mpeg4[0].bytes),
                               DaliMpeg4Frame(Filler(20)), DaliMpeg4Frame(Filler(20), 5), FromText("DALI264"),
                               DaliH264Frame(m_key), DaliH264Frame(m_key, 1, kMakerTime + 1)});
    for (const size_t blockSize : {kWhole, size_t{1}}) {
        const Frames frames = ParseStream(TZ_STREAM_DALI, stream, blockSize);
        ASSERT_EQ(Column(frames, &Info::valid), (Values{0, 0, TZ_STATUS_BAD_FRAME, 0, 0}));
        // The codec follows the last file header: 1 after DALIMP4, 2 after DALI264. The second
        // block is good though its filler holds no picture, so it has no subtype and no date.
        EXPECT_EQ(Column(frames, &Info::encodeType), (Values{1, 1, 0, 2, 2}));
        EXPECT_EQ(frames[1].info.frameSubType, TZ_SUBTYPE_NONE);
        EXPECT_EQ(frames[1].info.year, 0);
        EXPECT_EQ(frames[3].body, m_key);
        EXPECT_EQ(DateOf(frames[3].info), TimeToDateTime(kMakerTime));
        EXPECT_EQ(DateOf(frames[4].info), TimeToDateTime(kMakerTime + 1));
    }
}

// A writer may put the layer header in front of the first picture alone.
TEST(Mpeg4Streams, AKeyFrameWithoutALayerTakesTheLastOne)
{
    Clip clip = LoadClip("es/xvid.m4v");  // 128 x 96 at 30000 / 1001 by a fixed rate
    const Bytes vopStart = FromHex("00 00 01 B6");
    for (const size_t i : {5, 10}) {
        Bytes& key = clip.at(i).bytes;
        ASSERT_EQ(key[3], Mpeg4::kSequence);
        // Pictures 5 and 10 lose everything in front of their VOP, while picture 0 keeps the layer
        // header that they must fall back on.
        key.erase(key.begin(), std::search(key.begin(), key.end(), vopStart.begin(), vopStart.end()));
    }
    const std::pair<int32_t, Sample (*)(const Clip&)> writers[] = {{TZ_STREAM_DALI, WriteDaliMpeg4},
                                                                   {TZ_STREAM_MPEG4, WriteRawMpeg4}};
    for (const auto& [streamType, write] : writers) {
        const Frames frames = GoodFrames(ParseStream(streamType, write(clip).bytes), TZ_FRAME_VIDEO);
        ASSERT_EQ(frames.size(), clip.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const Info& info = frames[i].info;
            EXPECT_EQ((Values{info.frameSubType, info.width, info.height, info.frameRate}),
                      (Values{clip[i].subType, 128, 96, 29}))
                << streamType << " " << i;
        }
    }
}

TEST(H3cStream, JoinsVideoPartsAroundOthers)
{
    const Bytes head = Filler(30, 1);
    const Bytes tail = Filler(40, 2);
    const Bytes audio = Filler(50, 3);
    // The video frame starts first but ends last, so the audio part between its halves comes out
    // before it. Kind 5 leaves no record and does not end the video frame.
    const Frames frames = ParseStream(TZ_STREAM_H3C, Join({H3cPart(head, 6, false), H3cPart(audio, 0, true),
                                                           H3cPart(audio, 5, true), H3cPart(tail, 6, true)}));
    ASSERT_EQ(Column(frames, &Info::frameType), (Values{TZ_FRAME_AUDIO, TZ_FRAME_VIDEO}));
    EXPECT_EQ(frames[0].data, audio);
    EXPECT_EQ(frames[1].data, Join({head, tail}));
    EXPECT_EQ(Column(frames, &Info::samplesPerSec), (Values{8000, 0}));
    EXPECT_EQ(Column(frames, &Info::encodeType), (Values{0, 2}));
    EXPECT_EQ(Column(frames, &Info::frameSeq), (Values{1, 1}));
}

TEST(H3cStream, DropsAllOfAFrameThatIsTooLargeOrWasCleared)
{
    const Bytes part = H3cPart(Filler(60000), 6, false);
    const Bytes last = H3cPart(Filler(10), 6, true);
    StreamHost host(TZ_STREAM_H3C);
    for (size_t fed = 0; host.Failure() == TZ_SUCCESS; fed += 60000) {
        ASSERT_LE(fed, size_t{TZ_MAX_FRAME_SIZE});
        host.Feed(part);
    }
    EXPECT_EQ(host.Failure(), TZ_ERR_BUFFER_OVERFLOW);
    // The first part and last still belong to the frame that overflowed and go with it; the second
    // last is a 10-byte frame of its own. The final part opens another frame, and without the
    // clearing the next one would have 60010 bytes.
    EXPECT_EQ(Column(host.Feed(Join({part, last, last, part})), &Info::frameBodyLen), Values{10});
    TZ_ClearBuffer(host.Handle());
    EXPECT_EQ(Column(host.Feed(last), &Info::frameBodyLen), Values{10});
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
