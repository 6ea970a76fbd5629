/*
 * Feeds hand-made and recorded elementary streams to the codec parsers and compares the picture
 * type, size, rate and structure they report. Most checks go through FactsOf, which parses into a
 * zeroed frame and keeps four of its fields. Parsers remember parameter sets between calls, so
 * within a test the order of the calls is part of the case. Headers that the recordings lack are
 * written bit by bit, and one misread field shifts all that follow, so a right size or rate at the
 * end vouches for the fields before it.
 */
#include "streamanalzyer/es/esparser.h"

#include <string_view>

#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/es/h265esparser.h"
#include "streamanalzyer/es/mpeg2esparser.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/es/svacesparser.h"
#include "support/files.h"
#include "support/nalwriter.h"

namespace Korvane::Tessaro::Test {
namespace {

// Sub-type, width, height, rate.
using Facts = std::array<int32_t, 4>;

// Drops the result code and starts from zeros, so a field the parser leaves alone reads as 0.
// Tests that care about the code call ParseFrameInfo themselves.
TZ_FRAME_INFO Parse(CESParser& parser, const Bytes& data)
{
    TZ_FRAME_INFO frame = {};
    parser.ParseFrameInfo(data, frame);
    return frame;
}

Facts FactsOf(CESParser& parser, const Bytes& data)
{
    const TZ_FRAME_INFO frame = Parse(parser, data);
    return {frame.frameSubType, frame.width, frame.height, frame.frameRate};
}

struct Recording {
    int32_t codec;
    const char* name;
    int32_t frameRate;
};

// Entries of one codec must stay together: the test below makes a new parser whenever the codec
// differs from the one before, and a split group would lose the change of size midway.
constexpr Recording kRecordings[] = {
    {TZ_VIDEO_H264, "es/hd.h264", 30},         {TZ_VIDEO_H264, "es/444.h264", 15},
    {TZ_VIDEO_H264, "es/interlaced.h264", 25}, {TZ_VIDEO_H265, "es/hd.h265", 30},
    {TZ_VIDEO_H265, "es/lists.h265", 15},      {TZ_VIDEO_H265, "es/small.h265", 25},
    {TZ_VIDEO_MPEG2, "es/interlaced.m2v", 25}, {TZ_VIDEO_MPEG2, "es/small.m2v", 30},
    {TZ_VIDEO_MPEG2, "es/small.m1v", 30},      {TZ_VIDEO_MPEG4, "es/small.m4v", 25},
    {TZ_VIDEO_MPEG4, "clips/plain.m4v", 25},
};

// One parser reads all recordings of its codec, so size and rate change midway.
TEST(ESParser, AgreesWithADecoderOnRealStreams)
{
    std::unique_ptr<CESParser> parser;
    for (const auto& [codec, name, frameRate] : kRecordings) {
        if (!parser || parser->GetEncodeType() != codec) {
            parser = CreateESParser(codec);
        }
        for (const Picture& picture : LoadClip(name)) {
            const bool hasHeaders = codec != TZ_VIDEO_MPEG4 || picture.subType == TZ_SUBTYPE_I;
            const Facts expected = hasHeaders
                                       ? Facts{picture.subType, picture.width, picture.height, frameRate}
                                       : Facts{picture.subType};
            TZ_FRAME_INFO frame = {};
            EXPECT_EQ(parser->ParseFrameInfo(picture.bytes, frame), hasHeaders ? 0 : -1) << name;
            // Parses the same picture a second time, so state left by the first call must not
            // alter the facts.
            EXPECT_EQ(FactsOf(*parser, picture.bytes), expected) << name;
            EXPECT_EQ(parser->GetFrameType(picture.bytes), picture.subType) << name;
            // MPEG-1 pictures state no structure.
            const bool mpeg1 = std::string_view(name).ends_with(".m1v");
            EXPECT_EQ(frame.pictureStructure == TZ_PICTURE_FRAME,
                      codec == TZ_VIDEO_H264 || (codec == TZ_VIDEO_MPEG2 && !mpeg1));
            EXPECT_TRUE(parser->IsFrameStart(picture.bytes) && parser->IsNewFrame(picture.bytes)) << name;
        }
    }
}

TEST(ESParser, DamagedHeadersGiveNoAbsurdFacts)
{
    std::vector<std::pair<int32_t, Bytes>> frames = {{TZ_VIDEO_SVAC, SvacClip()[0].bytes},
                                                     {TZ_VIDEO_H263, ReadData("es/qcif.h263")},
                                                     {TZ_VIDEO_SORENSON, ReadData("es/sizes.flv1")}};
    for (const Recording& recording : kRecordings) {
        frames.emplace_back(recording.codec, LoadClip(recording.name)[0].bytes);
    }
    for (const auto& [codec, whole] : frames) {
        const auto parser = CreateESParser(codec);
        // Covers the first 120 bytes, so each frame must be at least that long. Bit 17, for
        // example, flips mask 0x02 in byte 2, and the cut keeps bytes 0 and 1. One parser serves
        // all damage of a codec, so whatever it remembers from a broken header is carried into the
        // next round.
        for (uint32_t bit = 0; bit < 8 * 120; ++bit) {
            Bytes flipped = whole;
            flipped[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
            const Bytes cut(whole.begin(), whole.begin() + bit / 8);
            for (const Bytes& damaged : {flipped, cut, Join({cut, Noise(64, bit)})}) {
                const auto [type, width, height, rate] = FactsOf(*parser, damaged);
                ASSERT_TRUE(type >= -1 && type <= 3 && width >= 0 && height >= 0 && rate >= 0) << codec;
            }
        }
    }
}

TEST(ESParser, DetectsTheCodecByTheFirstTellingStartCode)
{
    // The first telling code wins: B0 before B5 means MPEG-4, though B5 alone means MPEG-2. An
    // H.264 slice such as 65 tells nothing by itself, and a start code with no byte behind it is
    // passed over.
    const std::pair<const char*, ESCodec> cases[] = {
        {"00 00 00 01 67", ESCodec::kH264},    {"00 00 01 09 F0 00 00 01 41", ESCodec::kH264},
        {"00 00 01 B6", ESCodec::kMpeg4},      {"FF 00 00 01 B0 00 00 01 B5", ESCodec::kMpeg4},
        {"00 00 01 B3", ESCodec::kMpeg2},      {"00 00 01 B5", ESCodec::kMpeg2},
        {"00 00 00 01 40 01", ESCodec::kH265}, {"00 00 01 65 88", ESCodec::kNone},
        {"67 00 00 01", ESCodec::kNone},
    };
    for (const auto& [hex, codec] : cases) {
        EXPECT_EQ(DetectESCodec(FromHex(hex)), codec) << hex;
    }
}

TEST(H264Parser, FindsSlicesAndFrameBoundaries)
{
    // The byte after the NAL header holds two Exp-Golomb numbers, first macroblock and slice type.
    // 9A is 1 00110 10, macroblock 0 and type 5, a P slice that begins a frame. 46 is 010 00110,
    // macroblock 1, so the same type continues one. 90 gives type 3, an SP slice, which is
    // reported as no type. A delimiter (09) begins a frame without holding a picture.
    const struct {
        const char* hex;
        int32_t type;
        bool holdsPicture;
        bool beginsFrame;
    } cases[] = {
        {"00 00 00 01 41 9A", TZ_SUBTYPE_P, true, true},   {"00 00 01 41 46", TZ_SUBTYPE_P, true, false},
        {"00 00 01 09 F0", TZ_SUBTYPE_NONE, false, true},  {"00 00 01 65", TZ_SUBTYPE_NONE, true, false},
        {"00 00 01 0C FF", TZ_SUBTYPE_NONE, false, false}, {"00 00 01 41 90", TZ_SUBTYPE_NONE, true, true},
    };
    const CH264ESParser parser;
    for (const auto& [hex, type, holdsPicture, beginsFrame] : cases) {
        EXPECT_EQ(parser.GetFrameType(FromHex(hex)), type) << hex;
        EXPECT_EQ(parser.IsFrameStart(FromHex(hex)), holdsPicture) << hex;
        EXPECT_EQ(parser.IsNewFrame(FromHex(hex)), beginsFrame) << hex;
    }
}

TEST(H264Parser, TellsAFieldFromAPairOfFields)
{
    const Bytes top = H264FieldSlice({TZ_SUBTYPE_I, TZ_PICTURE_TOP_FIELD});
    const Bytes restOfTop = H264FieldSlice({TZ_SUBTYPE_I, TZ_PICTURE_TOP_FIELD, 40});
    const Bytes bottom = H264FieldSlice({TZ_SUBTYPE_P, TZ_PICTURE_BOTTOM_FIELD});
    CH264ESParser parser;
    // No parameter set has been seen yet, so the size is 0 and the rate falls back to 25.
    EXPECT_EQ(FactsOf(parser, top), (Facts{TZ_SUBTYPE_I, 0, 0, 25}));

    TZ_FRAME_INFO frame = {};
    // Headers without a slice are a failure for the caller, but the parser keeps them: the 352 x
    // 288 expected below comes from this call.
    EXPECT_LT(parser.ParseFrameInfo(H264FieldHeaders(), frame), 0);
    EXPECT_EQ(frame.frameSubType, TZ_SUBTYPE_NONE);

    EXPECT_EQ(Parse(parser, Join({top, restOfTop})).pictureStructure, TZ_PICTURE_TOP_FIELD);
    EXPECT_EQ(Parse(parser, bottom).pictureStructure, TZ_PICTURE_BOTTOM_FIELD);
    EXPECT_EQ(Parse(parser, Join({top, restOfTop, bottom})).pictureStructure, TZ_PICTURE_FRAME);
    EXPECT_EQ(FactsOf(parser, Join({top, bottom})), (Facts{TZ_SUBTYPE_I, 352, 288, 25}));

    EXPECT_TRUE(parser.ParseSPS(Slice(H264FieldHeaders(), 4)).interlaced);
    // Unlike pictureStructure, this gives the parity of the last field in the data.
    EXPECT_EQ(parser.GetFieldType(Join({top, bottom})), TZ_PICTURE_BOTTOM_FIELD);
}

// x264 keeps scaling lists out of this set. 1920 x 1080 in 4:4:4, 30000/1001 frames a second.
Bytes H264SpsWithScalingLists(uint32_t id, uint32_t orderType)
{
    BitWriter sps;
    sps.Bits(244, 8).Bits(0, 8).Bits(40, 8).UE(id).UE(3).Bit(false).UE(0).UE(0).Bit(false).Bit(true);
    // Scales start at 8 and each delta adds to the last one: 8 + 5 = 13, then 13 - 13 = 0, which
    // ends the list after two deltas instead of 16.
    sps.Bit(false).Bit(true).SE(5).SE(-13);  // one list absent, one that ends early
    // 4:4:4 has twelve lists, where other chroma formats have eight. The deltas swing between 108
    // and 8 and never reach 0, so each list is read to its full length.
    for (int list = 2; list < 12; ++list) {
        sps.Bit(true);
        for (int i = 0; i < (list < 6 ? 16 : 64); ++i) {
            sps.SE(i % 2 == 0 ? 100 : -100);
        }
    }
    // The fields from the flag to SE(-7) exist for order type 1: two offsets, then a cycle of two
    // more.
    sps.UE(0).UE(orderType).Bit(false).SE(-3).SE(4).UE(2).SE(7).SE(-7).UE(1).Bit(false);
    // 120 x 68 macroblocks make 1920 x 1088. Cropping counts single lines in 4:4:4, so 8 leaves
    // 1080; in 4:2:0 the unit would be two lines.
    sps.UE(119).UE(67).Bits(0b111, 3).UE(0).UE(0).UE(0).UE(8);
    // H.264 ticks twice a frame: 60000 / (2 * 1001) is 29.97, cut to 29.
    return NalUnit({0x67}, sps.Bits(0b100001, 6).Bits(1001, 32).Bits(60000, 32).Bits(0, 5));
}

TEST(H264Parser, ReadsPastScalingListsAndFollowsThePictureToItsSequence)
{
    const Bytes sps = H264SpsWithScalingLists(3, 1);
    CH264ESParser parser;
    const ES_SPS_INFO info = parser.ParseSPS(Slice(sps, 4));
    // ParseSPS gives the coded height, 1088, while ParseFrameInfo further down gives the cropped
    // 1080.
    EXPECT_EQ((Facts{info.interlaced, info.width, info.height, info.frameRate}), (Facts{0, 1920, 1088, 29}));
    // Order types end at 2, so a set with type 3 is refused and its width stays 0.
    EXPECT_EQ(parser.ParseSPS(Slice(H264SpsWithScalingLists(3, 3), 4)).width, 0);

    const Bytes pps = NalUnit({0x68}, BitWriter().UE(9).UE(3));
    const Bytes slice = NalUnit({0x41}, BitWriter().UE(0).UE(6).UE(9).Bits(0, 4));
    // The slice names picture set 9, which names sequence set 3. The field headers stand later in
    // the data, so a parser that took the latest set would answer 352 x 288.
    EXPECT_EQ(FactsOf(parser, Join({sps, pps, H264FieldHeaders(), slice})),
              (Facts{TZ_SUBTYPE_B, 1920, 1080, 29}));
    EXPECT_EQ(Parse(parser, H264FieldSlice({})).width, 352);
}

// x265 keeps these out of the set too. 640 x 480 in blocks of 64.
Bytes H265SpsWithReferenceSets(uint32_t frameRate)
{
    BitWriter sps;
    sps.Bits(0, 4).Bits(0, 3).Bit(true).Bits(0x01600000, 32).Bits(0x00900000, 32).Bits(0x5D, 32);
    sps.UE(0).UE(1).UE(640).UE(480).Bit(false).UE(0).UE(0).UE(4).Bit(true).UE(6).UE(2).UE(0);
    sps.UE(0).UE(3).UE(0).UE(3).UE(0).UE(0).Bits(0b0001, 4).Bits(0x77, 8).UE(0).UE(1).Bit(false);  // PCM
    sps.UE(4);
    // Distances are stored less one and add up: -1, then -1 - 2 = -3, and +2 on the other side.
    sps.UE(2).UE(1).UE(0).Bit(true).UE(1).Bit(true).UE(1).Bit(true);  // {-1, -3, 2}
    sps.Bit(true).Bit(false).UE(0).Bits(0b1'01'1'1, 5);  // moved by 1, and 0 drops out: {-2, 1, 3}
    sps.Bit(true).Bit(true).UE(0).Bits(0b1'00'1'1, 5);   // by -1, the second left out: {-1, -3, 2}
    // A predicted set has one flag group for each picture of the set before it and one for the
    // shift itself, so 3 + 1 here. A miscounted earlier set would throw off the rest of the
    // header.
    sps.Bit(true).Bit(true).UE(3).Bits(0b1'1'1'1, 4);
    // Each of the two entries is 8 bits of picture order, as UE(4) above sets 4 + 4, and one flag.
    sps.Bit(true).UE(2).Bits(0x21, 9).Bits(0x40, 9).Bits(0, 2);  // long-term pictures
    sps.Bit(frameRate != 0);
    if (frameRate != 0) {
        sps.Bits(0, 8).Bit(true).Bits(1, 32).Bits(frameRate, 32).Bits(0, 3);
    }
    return NalUnit({0x42, 0x01}, sps.Bit(false));
}

TEST(H265Parser, ReadsPastReferenceSetsAndSliceAddresses)
{
    BitWriter vps;
    vps.Bits(0x0C01FFFF, 32).Bits(0x01600000, 32).Bits(0x00900000, 32).Bits(0x5D, 32);
    // States 12 frames a second, which holds as long as the sequence set has no timing of its own.
    vps.Bit(true).UE(6).UE(2).UE(0).Bits(0, 6).UE(0).Bit(true).Bits(1, 32).Bits(12, 32).Bit(false).UE(0);
    // Allows dependent slices and puts two extra bits ahead of the slice type, which the slices
    // below must skip.
    const Bytes pps = NalUnit({0x44, 0x01}, BitWriter().UE(5).UE(0).Bit(true).Bit(false).Bits(2, 3));
    const Bytes first = NalUnit({0x02, 0x01}, BitWriter().Bit(true).UE(5).Bits(0b11, 2).UE(1));
    // 640 x 480 in blocks of 64 is 10 x 8 = 80 blocks, so an address takes 7 bits. A dependent
    // slice has no type, and the parser must go on to the next one.
    const Bytes dependent = NalUnit({0x02, 0x01}, BitWriter().Bit(false).UE(5).Bit(true).Bits(0x7F, 7));
    const Bytes later =
        NalUnit({0x02, 0x01}, BitWriter().Bit(false).UE(5).Bit(false).Bits(79, 7).Bits(3, 2).UE(2));

    CH265ESParser parser;
    EXPECT_EQ(FactsOf(parser, Join({NalUnit({0x40, 0x01}, vps), H265SpsWithReferenceSets(0), pps, first})),
              (Facts{TZ_SUBTYPE_P, 640, 480, 12}));
    // Without a picture no set is chosen: the size is reported, the rate stays at 25. The set is
    // kept, though, and its 50 then outranks the 12 of the video set.
    EXPECT_EQ(FactsOf(parser, H265SpsWithReferenceSets(50)), (Facts{TZ_SUBTYPE_NONE, 640, 480, 25}));
    EXPECT_EQ(FactsOf(parser, Join({dependent, later})), (Facts{TZ_SUBTYPE_I, 640, 480, 50}));
}

TEST(Mpeg2Parser, RejectsBadHeadersAndKeepsTheLastGoodSequence)
{
    const std::string coding = "00 00 01 B5 8F FF F1";
    const std::string picture = "00 00 01 00 00 0F FF F8" + coding + "00 00 01 01 00";
    // In turn: width 0, aspect code 0, rate code 13, a coding extension ahead of its picture
    // header, and a picture without a slice.
    const std::pair<std::string, int> faults[] = {
        {"00 00 01 B3 00 02 40 13" + picture, -1}, {"00 00 01 B3 2D 02 40 03" + picture, -2},
        {"00 00 01 B3 2D 02 40 1D" + picture, -3}, {coding + picture, -4},
        {"00 00 01 00 00 0F FF F8" + coding, -1},
    };
    // The sequence header holds the low 12 bits of the width, 0x100, and the extension adds 1 <<
    // 12: 4096 + 256 = 4352. Rate code 4, 30000/1001, is reported as 30 here.
    const Facts wide = {TZ_SUBTYPE_I, 4352, 576, 30};
    CMPEG2ESParser parser;
    EXPECT_EQ(FactsOf(parser, FromHex("00 00 01 B3 10 02 40 14  00 00 01 B5 14 8A 80 01" + picture)), wide);
    for (const auto& [hex, result] : faults) {
        TZ_FRAME_INFO frame = {};
        EXPECT_EQ(parser.ParseFrameInfo(FromHex(hex), frame), result) << hex;
    }
    // The refused headers above stated 720 x 576, so a remnant of them would show in the width.
    EXPECT_EQ(FactsOf(parser, FromHex(picture)), wide);
    EXPECT_EQ(Parse(parser, FromHex(picture)).pictureStructure, TZ_PICTURE_TOP_FIELD);
}

TEST(Mpeg4Parser, ReadsAFixedRateBehindTheBufferParameters)
{
    BitWriter layer;
    // The last 79 one-bits fill the buffer parameters, which must be skipped by exact length to
    // reach the clock.
    layer.Bits(0x120, 32).Bits(1, 9).Bit(false).Bits(1, 4).Bits(0b10111, 5).Bits(~0ULL, 64).Bits(~0ULL, 15);
    layer.Bits(0, 2).Bit(true).Bits(30000, 16).Bits(0b11, 2).Bits(1001, 15);
    Bytes bytes = layer.Bit(true).Bits(704, 13).Bit(true).Bits(480, 13).Take();
    CMPEG4ESParser parser;
    // The top bits of C0 are 11, a sprite picture, which is reported as P.
    EXPECT_EQ(FactsOf(parser, Join({bytes, FromHex("00 00 01 B6 C0")})), (Facts{TZ_SUBTYPE_P, 704, 480, 29}));

    // The last byte holds the final two bits of the height. The layer read before must not stand
    // in for the broken one.
    bytes.pop_back();
    TZ_FRAME_INFO frame = {};
    EXPECT_EQ(parser.ParseFrameInfo(bytes, frame), -1);
}

TEST(Mpeg4Parser, ReadsTheRatesThatCamerasState)
{
    const std::string layer = "00 00 01 20";
    const std::string userData = "00 00 01 B2 11 11 11 11 11 11";
    // The same user data gives 100 behind one layer and 10 behind another, so the layer decides
    // how it is read. A rate of 0 means that none was found.
    const std::pair<std::string, int32_t> cases[] = {
        {layer + "00 C8 88 BA 98 60 FA 40", 29},
        {layer + "00 C8 88 BA 98 60 00 00", 0},
        {layer + "00 86 40 00 33 FF FF FF", 12},
        {layer + "00 86 40 01 E0 FF FF FF", 25},
        {layer + "00 C8 08 80 F7 80 FF FF", 15},
        {layer + "00 86 40 00 33 FF FF FF" + userData + "64", 100},
        {layer + "00 CA FF FF FF 57 FF FF" + userData + "64", 10},
        {userData + "FF", 1},
        {userData + "65", 25},
        {userData + "00 11", 25},
        {"00 00 01 B2 11 11 00 00 01 B6 10", 0},
        {"00 00 01 B2 4C 61 76 63 35 39 2E 33 37", 0},  // "Lavc59.37", an encoder's name
        // Xvid's layer states 30000 / 1001 by a fixed rate, which holds over the camera forms.
        {"00 00 01 20 00 BC 04 06 C5 D4 C3 07 D3 04 04 0C 14 63" + userData + "0C", 29},
    };
    for (const auto& [hex, rate] : cases) {
        TZ_FRAME_INFO frame = {};
        CMPEG4ESParser::ParseCameraHeaders(FromHex(hex), frame);
        EXPECT_EQ(frame.frameRate, rate) << hex;
    }
}

TEST(SvacParser, ReportsTheDisplayedSizeWhereTheHeaderStandsInTheFrame)
{
    const std::pair<SvacSequence, Facts> cases[] = {
        {{1920, 1088, 30}, {TZ_SUBTYPE_I, 1920, 1080, 30}},
        {{1280, 736, 0}, {TZ_SUBTYPE_I, 1280, 720, 25}},
        {{352, 288, 12, false, true}, {TZ_SUBTYPE_I, 704, 576, 12}},
        {{.frameRate = 12, .longHeader = true}, {TZ_SUBTYPE_I, 352, 288, 12}},
    };
    CSvacESParser parser;
    for (const auto& [sequence, facts] : cases) {
        const Clip clip = SvacClip(sequence);
        EXPECT_EQ(FactsOf(parser, clip[0].bytes), facts);
        // The second picture has no header, and the size from the first is not carried over to it.
        EXPECT_EQ(FactsOf(parser, clip[1].bytes), (Facts{TZ_SUBTYPE_P, 0, 0, 25}));
        EXPECT_EQ(parser.ParseSPS(Slice(clip[0].bytes, 4)).height, sequence.height);
    }
    EXPECT_TRUE(parser.IsNewFrame(SvacHeaders()));
    EXPECT_FALSE(parser.IsFrameStart(SvacHeaders()));
    // Pins how far the search for a slice goes: behind 251 bytes of filler it is found, behind 252
    // no longer.
    EXPECT_TRUE(parser.IsFrameStart(Join({Filler(251), SvacSlice({})})));
    EXPECT_FALSE(parser.IsFrameStart(Join({Filler(252), SvacSlice({})})));
}

TEST(H263Parsers, ReadRealPictureHeaders)
{
    const auto h263 = CreateESParser(TZ_VIDEO_H263);
    for (const Picture& picture : LoadClip("es/qcif.h263")) {
        EXPECT_EQ(FactsOf(*h263, picture.bytes), (Facts{picture.subType, picture.width, picture.height, 0}));
    }

    const auto sorenson = CreateESParser(TZ_VIDEO_SORENSON);
    const Bytes stream = ReadData("es/sizes.flv1");
    std::vector<Facts> found;
    // Tries each byte offset, so a start seen inside picture data would add an entry and fail the
    // comparison.
    for (auto at = stream.begin(); at != stream.end(); ++at) {
        if (sorenson->IsFrameStart({at, stream.end()})) {
            found.push_back(FactsOf(*sorenson, {at, stream.end()}));
        }
    }
    // The sizes need different codings in the header: 128 x 96 is a preset, 100 x 60 fits in
    // bytes, and 260 needs 16 bits.
    const std::vector<Facts> expected = {{0, 128, 96, 25}, {1, 128, 96, 25}, {0, 100, 60, 25},
                                         {1, 100, 60, 25}, {0, 260, 32, 25}, {1, 260, 32, 25}};
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
