#include <gtest/gtest.h>

#include "component/keyvalues.h"
#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

struct Conversion {
    const char* name;
    int64_t got;
    int64_t expected;
};

TEST(KeyValues, TranslateCodesIntoTheComponentNumbering)
{
    const Conversion conversions[] = {
        {"video", ToExternalFrameType(TZ_FRAME_VIDEO), 'V'},
        {"audio", ToExternalFrameType(TZ_FRAME_AUDIO), 'A'},
        {"data", ToExternalFrameType(TZ_FRAME_DATA), 'X'},
        {"no frame type", ToExternalFrameType(TZ_FRAME_NONE), 'U'},
        {"no sub-type", ToExternalFrameSubType(TZ_SUBTYPE_NONE), 0},
        {"I", ToExternalFrameSubType(TZ_SUBTYPE_I), 1},
        {"JPEG", ToExternalFrameSubType(TZ_SUBTYPE_JPEG), 6},
        {"BMP", ToExternalFrameSubType(TZ_SUBTYPE_BMP), 6},
        {"sub-type 12", ToExternalFrameSubType(12), 0},
        {"sub-type 256", ToExternalFrameSubType(256), 0},
        {"I variant", ToExternalFrameSubType(TZ_SUBTYPE_I_VARIANT_2), 27},
        {"sub-type 255", ToExternalFrameSubType(255), 22},
        {"IMA ADPCM", ToExternalEncodeType(TZ_FRAME_AUDIO, TZ_AUDIO_IMA_ADPCM), 23},
        {"MPEG-2 video", ToExternalEncodeType(TZ_FRAME_VIDEO, TZ_VIDEO_MPEG2), 6},
        {"H.264", ToExternalEncodeType(TZ_FRAME_VIDEO, TZ_VIDEO_H264), 2},
        {"H.264 as KVAV has it", ToExternalEncodeType(TZ_FRAME_VIDEO, TZ_VIDEO_H264_ALT), 2},
        {"H.265", ToExternalEncodeType(TZ_FRAME_VIDEO, TZ_VIDEO_H265), 5},
        {"G.711 mu-law", ToExternalEncodeType(TZ_FRAME_AUDIO, TZ_AUDIO_G711U), 31},
        {"AC-3", ToExternalEncodeType(TZ_FRAME_AUDIO, TZ_AUDIO_AC3), 0},
        {"codec of a data frame", ToExternalEncodeType(TZ_FRAME_DATA, TZ_VIDEO_MPEG4), 0},
        {"KVAV", ToExternalStreamType(TZ_STREAM_KVAV), 6},
        {"raw", ToExternalStreamType(TZ_STREAM_RAW), 4},
        {"H.264 stream", ToExternalStreamType(TZ_STREAM_H264), 22},
        {"Hik private", ToExternalStreamType(TZ_STREAM_HIK_PRIVATE), TZ_STREAM_HIK_PRIVATE},
        {"Liyuan", ToExternalStreamType(TZ_STREAM_LIYUAN), 0},
        {"RealMedia", ToExternalStreamType(TZ_STREAM_RM), 0},
        {"older KV family", ToExternalStreamType(TZ_STREAM_KVOLD), 0},
        {"unknown kind", ToExternalValid(TZ_STATUS_UNKNOWN_KIND), 10},
        {"incomplete", ToExternalValid(TZ_STATUS_INCOMPLETE), 6},
        {"needs ES", ToExternalValid(TZ_STATUS_NEEDS_ES), 10},
        {"deinterlace 3", ToExternalDeinterlace(3), 2},
        {"deinterlace -1", ToExternalDeinterlace(-1), 2},
        {"digest 2", ToExternalDigestAlgorithm(2), 0},
        {"not recognised", ToExternalError(TZ_ERR_NOT_RECOGNISED), 2},
        {"file open", ToExternalError(TZ_ERR_FILE_OPEN), 5},
        {"list empty", ToExternalError(TZ_ERR_LIST_EMPTY), 10},
        {"analytics code", ToExternalError(TZ_ERR_IVS_PARSE_TYPE), 0},
        {"frame not found", ToExternalError(TZ_FRAME_NOT_FOUND), 0},
    };
    for (const auto& [name, got, expected] : conversions) {
        EXPECT_EQ(got, expected) << name;
    }
}

TEST(KeyValues, KeepWhatAFrameDoesNotWriteAndDateOnlyFramesWithADate)
{
    KeyValueMap map;
    const TZ_FRAME_INFO video = {.frameType = TZ_FRAME_VIDEO,
                                 .year = 2024,
                                 .timeStamp = 40,
                                 .frameRate = 25,
                                 .width = 352,
                                 .height = 288};
    FrameToKeyValues(&video, nullptr, nullptr, map);
    EXPECT_EQ(map.at("timestamp"), 40);

    const TZ_FRAME_INFO audio = {.frameType = TZ_FRAME_AUDIO, .timeStamp = 80, .samplesPerSec = 8000};
    const CTessaroDataImpl view = FrameToKeyValues(&audio, nullptr, nullptr, map);
    EXPECT_EQ(view.getBuffer(), nullptr);
    EXPECT_EQ((std::vector<int64_t>{map.at("frametype"), map.at("samplespersec"), map.at("width"),
                                    map.at("rate"), map.at("timestamp")}),
              (std::vector<int64_t>{'A', 8000, 352, 25, 40}));

    KeyValueMap undated;
    FrameToKeyValues(&audio, nullptr, nullptr, undated);
    EXPECT_FALSE(undated.contains("timestamp"));
    EXPECT_FALSE(undated.contains("year"));
}

// Every key of a dated video frame with every extension, each value at an extreme of its field: signed
// fields keep their sign, unsigned ones their full range.
TEST(KeyValues, SpellEveryKeyOfAFrameAndConvertItsValue)
{
    const uint8_t bytes[32] = {};
    const uint8_t* const signature = bytes + 4;
    TZ_FRAME_INFO frame = {.frameType = TZ_FRAME_VIDEO,
                           .frameSubType = TZ_SUBTYPE_P,
                           .encodeType = TZ_VIDEO_H265,
                           .streamType = TZ_STREAM_KVAV,
                           .frameBody = bytes + 12,
                           .frameBodyLen = 20,
                           .frameData = bytes,
                           .frameDataLen = 32,
                           .year = 2024,
                           .month = 2,
                           .day = 29,
                           .hour = 23,
                           .minute = 59,
                           .second = 58,
                           .millisecond = 999,
                           .timeStamp = -40,
                           .frameSeq = -2,
                           .frameRate = 25,
                           .width = 1920,
                           .height = 1080,
                           .deinterlace = 7,
                           .mediaFlag = -1,
                           .valid = TZ_STATUS_INCOMPLETE,
                           .fogFlag = 1,
                           .fogThMode = -3,
                           .fogThIntension = 4,
                           .fogAirLightMode = 5,
                           .fogAirLightIntension = -6,
                           .svcAllLevels = 0xFF,
                           .svcLevelOrder = 0xFE,
                           .tpCompanyType = 0xFFFF,
                           .tpStreamHeaderLen = 0xFFFE,
                           .maTotalChannels = 0xFF,
                           .maCurChannel = 0xFE,
                           .encryptType = 0xFFFFFFFF,
                           .encryptLen = -1,
                           .customChangeType = 0xFF,
                           .customChangeLen = 0xFE,
                           .customChangeValue = 0xFD,
                           .rateValue = 0xFFFF,
                           .rateDenominator = 0xFFFE,
                           .nSlice = 3,
                           .mSlice = 1,
                           .sliceWidth = 0xFFFF,
                           .sliceHeight = 0xFFFE,
                           .blockTableLen = 16,
                           .fisheyeGain = 0xFF,
                           .fisheyeDenoiseLevel = 0xFE,
                           .fisheyeInstallStyle = 0xFD,
                           .fisheyeCorrectMode = 0xFC,
                           .fisheyeCircleX = 0xFFFF,
                           .fisheyeCircleY = 0xFFFE,
                           .fisheyeRadius = 0xFFFD,
                           .encryptOffset = 0xFF,
                           .ratioWidth = 0xFF,
                           .ratioHeight = 0xFE,
                           .ratioEncodeWidth = 0xFD,
                           .ratioEncodeHeight = 0xFC,
                           .signatureSampleLen = 0xFFFFFFFF,
                           .signatureEncDecLen = 0xFFFF,
                           .signatureDigestAlgorithm = 1,
                           .signatureEncryptAlgorithm = 2,
                           .signatureEncDecData = signature,
                           .rotationAngle = 0xFF};
    KeyValueMap map;
    FrameToKeyValues(&frame, nullptr, nullptr, map);
    const KeyValueMap expected = {
        {"frametype", 'V'},
        {"framesubtype", 2},
        {"encodetype", 5},
        {"streamtype", 6},
        {"frameseq", -2},
        {"valid", 6},
        {"framedatalen", 32},
        {"framebodylen", 20},
        {"headerlen", 12},
        {"rate", 25},
        {"width", 0xFFFF},
        {"height", 0xFFFE},
        {"deinterlace", 2},
        {"mediaflag", -1},
        {"year", 2024},
        {"month", 2},
        {"day", 29},
        {"hour", 23},
        {"minute", 59},
        {"second", 58},
        {"millisecond", 999},
        {"timestamp", -40},
        {"fogthmode", -3},
        {"fogthintension", 4},
        {"fogairlightmode", 5},
        {"fogairlightintension", -6},
        {"svcalllevels", 0xFF},
        {"svclevelorder", 0xFE},
        {"tpcompanytype", 0xFFFF},
        {"tpstreamheaderlen", 0xFFFE},
        {"matotalchannels", 0xFF},
        {"macurchannel", 0xFE},
        {"encrypttype", 0xFFFFFFFF},
        {"encryptlen", -1},
        {"encryptoffset", 0xFF},
        {"customchangetype", 0xFF},
        {"custonchangelen", 0xFE},
        {"custonchangevalue", 0xFD},
        {"ratevalue", 0xFFFF},
        {"ratedenominator", 0xFFFE},
        {"n_slice", 3},
        {"m_slice", 1},
        {"fisheyegain", 0xFF},
        {"fisheyedenoiselevel", 0xFE},
        {"fishinstallstyle", 0xFD},
        {"fisheyecorrectmode", 0xFC},
        {"fisheyecircle_x", 0xFFFF},
        {"fisheyecircle_y", 0xFFFE},
        {"fisheyeradius", 0xFFFD},
        {"digtalsignaturesamplelen", 0xFFFFFFFF},
        {"digtalsignatureencdeclen", 0xFFFF},
        {"digtalsignaturedigestalgorithm", 1},
        {"digtalsignatureencryptalogrithm", 0},
        {"digtalsignatureencdecptr",
         static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(signature)))},
        {"ratiowidth", 0xFF},
        {"ratioheigth", 0xFE},
        {"ratioencodewidth", 0xFD},
        {"ratioencodeheight", 0xFC},
        {"rotationangle", 0xFF},
    };
    EXPECT_EQ(map, expected);

    // A marker of 0 leaves its group out; a grid or a ratio needs both of its markers.
    frame = {.frameType = TZ_FRAME_DATA, .encryptLen = 5, .nSlice = 2, .fisheyeGain = 1, .ratioHeight = 1};
    KeyValueMap plain;
    FrameToKeyValues(&frame, nullptr, nullptr, plain);
    EXPECT_EQ(plain.size(), 9u);
}

TEST(KeyValues, ExportThePictureBlocksOnlyFromACompleteTable)
{
    ByteWriter bytes;
    bytes.Add(Filler(8));
    for (int16_t block = 1; block <= 4; ++block) {
        bytes.U16LE(static_cast<uint16_t>(-block)).U16LE(2).U16LE(3).U16LE(4).U32LE(1000u * block).U32LE(9);
    }
    const Bytes data = bytes.Take();
    TZ_FRAME_INFO frame = {.frameType = TZ_FRAME_VIDEO,
                           .frameData = data.data(),
                           .frameDataLen = static_cast<int32_t>(data.size()),
                           .width = 1920,
                           .height = 1080,
                           .nSlice = 2,
                           .mSlice = 2,
                           .sliceWidth = 960,
                           .sliceHeight = 540,
                           .blockTableOffset = 8,
                           .blockTableLen = 64};
    frame.frameBody = frame.frameData + 8;
    KeyValueMap map;
    FrameToKeyValues(&frame, nullptr, nullptr, map);
    EXPECT_EQ((std::vector<int64_t>{map.at("width"), map.at("height"), map.at("headerlen"),
                                    map.at("blockpos_left_1"), map.at("blockpos_bottom_2"),
                                    map.at("blockdata_offset_4"), map.at("blockpos_left_4")}),
              (std::vector<int64_t>{960, 540, 8, -1, 4, 4000, -4}));
    EXPECT_EQ(std::ranges::count_if(map, [](const auto& entry) { return entry.first.starts_with("block"); }),
              20);

    // A table with too few entries, one that ends beyond the frame, and a grid whose block count does not
    // fit an int.
    struct Grid {
        uint16_t columns, rows, offset, length;
    };
    for (const auto& [columns, rows, offset, length] :
         {Grid{2, 2, 8, 48}, Grid{2, 2, 9, 64}, Grid{0xFFFF, 0xFFFF, 8, 0xFFFF}}) {
        frame.nSlice = columns;
        frame.mSlice = rows;
        frame.blockTableOffset = offset;
        frame.blockTableLen = length;
        KeyValueMap partial;
        FrameToKeyValues(&frame, nullptr, nullptr, partial);
        EXPECT_EQ(partial.at("n_slice"), columns);
        EXPECT_EQ(partial.at("width"), 960);
        EXPECT_FALSE(partial.contains("blockpos_left_1")) << columns << " " << offset << " " << length;
    }
}

TEST(KeyValues, DescribeThePositionAndTheFile)
{
    const FRAME_POS_INFO position = {.bodyOffset = 24, .frameOffset = int64_t{5} << 32};
    const MEDIA_FILE_INFO info = {.fileLength = 0xFFFFFFFF, .maxFrameSize = 7};
    KeyValueMap map;
    FrameToKeyValues(nullptr, &position, &info, map);
    EXPECT_EQ(map.size(), 9u);
    EXPECT_EQ(map.at("fileoffset"), int64_t{5} << 32);
    EXPECT_EQ(map.at("filelength"), 0xFFFFFFFF);
    EXPECT_EQ(map.at("maxframesize"), 7);
    EXPECT_EQ(MakeIndexedKey("blockpos_top_", 12), "blockpos_top_12");
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
