#include "component/keyvalues.h"

#include <array>

#include "base/bytereader.h"
#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr int64_t kUnknownFrameType = 'U';

constexpr CodePair kFrameTypes[] = {{TZ_FRAME_VIDEO, 'V'}, {TZ_FRAME_AUDIO, 'A'}, {TZ_FRAME_DATA, 'X'}};

// The components count sub-types from 1, and give 0 to those they do not know.
constexpr CodePair kFrameSubTypes[] = {
    {-1, 0},  {0, 1},   {1, 2},   {2, 3},    {3, 4},    {4, 5},    {5, 6},    {6, 6},    {7, 8},
    {8, 9},   {9, 10},  {10, 11}, {11, 12},  {13, 14},  {14, 15},  {15, 16},  {16, 24},  {17, 23},
    {18, 25}, {19, 26}, {20, 27}, {128, 17}, {129, 18}, {130, 19}, {131, 20}, {132, 21}, {255, 22},
};

constexpr CodePair kVideoCodecs[] = {
    {TZ_VIDEO_MPEG4, 1},        {TZ_VIDEO_H264_ALT, 2},
    {TZ_VIDEO_H264, 2},         {8, 2},
    {TZ_VIDEO_JPEG, 3},         {TZ_VIDEO_SVAC, 4},
    {TZ_VIDEO_H265, 5},         {TZ_VIDEO_MPEG2, 6},
    {TZ_VIDEO_H263, 7},         {37, 8},
    {TZ_VIDEO_MSMPEG4_V2, 9},   {TZ_VIDEO_MSMPEG4_V3, 10},
    {TZ_VIDEO_WMV1, 11},        {TZ_VIDEO_WMV2, 12},
    {TZ_VIDEO_HIK_PRIVATE, 13},
};

constexpr CodePair kAudioCodecs[] = {
    {TZ_AUDIO_PCM8, 21},
    {TZ_AUDIO_WAVE_68, 22},
    {TZ_AUDIO_IMA_ADPCM, 23},
    {TZ_AUDIO_G711U_WAVE, 24},
    {TZ_AUDIO_G721, 25},
    {TZ_AUDIO_WAVE_12, 26},
    {TZ_AUDIO_ADPCM, 27},
    {TZ_AUDIO_G711A, 28},
    {TZ_AUDIO_AMR, 29},
    {TZ_AUDIO_PCM16, 30},
    {TZ_AUDIO_G711U, 31},
    {TZ_AUDIO_G723, 32},
    {TZ_AUDIO_AAC, 33},
    {27, 34},
    {28, 35},
    {29, 36},
    {30, 37},
    {TZ_AUDIO_MP2, 38},
    {32, 39},
    {TZ_AUDIO_MP3, 40},
};

// The other makers' codes, TZ_STREAM_HENGYI to TZ_STREAM_STAR, are the components' too.
constexpr CodePair kStreamTypes[] = {
    {TZ_STREAM_KVPT, 1},         {TZ_STREAM_NEW, 2},          {TZ_STREAM_HB, 3},     {TZ_STREAM_MPEG4_ALT, 4},
    {TZ_STREAM_RAW, 4},          {TZ_STREAM_CGI, 5},          {TZ_STREAM_KVAV, 6},   {TZ_STREAM_PS, 7},
    {TZ_STREAM_TS, 8},           {TZ_STREAM_WAV, 10},         {TZ_STREAM_AVI, 11},   {TZ_STREAM_ASF, 12},
    {TZ_STREAM_RESERVED_10, 13}, {TZ_STREAM_RESERVED_27, 14}, {TZ_STREAM_MP4, 15},   {TZ_STREAM_FLV, 16},
    {TZ_STREAM_MKV, 18},         {TZ_STREAM_RESERVED_24, 19}, {TZ_STREAM_MPEG4, 21}, {TZ_STREAM_H264, 22},
    {TZ_STREAM_H265, 23},        {TZ_STREAM_MPEG2, 24},       {TZ_STREAM_SVAC, 25},  {TZ_STREAM_VOB, 26},
};

constexpr int64_t kUnknownValid = 10;

constexpr CodePair kStatuses[] = {
    {TZ_STATUS_OK, 0},          {1, 1},
    {TZ_STATUS_BAD_FRAME, 2},   {TZ_STATUS_HEADER_CHECKSUM, 3},
    {TZ_STATUS_BODY_CHECK, 4},  {TZ_STATUS_STRAY_TRAILER, 5},
    {TZ_STATUS_FRAMES_LOST, 7}, {TZ_STATUS_BAD_PICTURE, 8},
    {TZ_STATUS_BAD_ES, 9},      {TZ_STATUS_INCOMPLETE, 6},
};

constexpr CodePair kSignatureAlgorithms[] = {{0, 0}, {1, 1}};

constexpr CodePair kErrors[] = {
    {TZ_SUCCESS, kComponentSuccess},
    {TZ_ERR_INVALID_HANDLE, kComponentInvalidHandle},
    {TZ_ERR_FILE_TYPE_UNSUPPORTED, kComponentStreamTypeUnsupported},
    {TZ_ERR_STREAM_TYPE_UNSUPPORTED, kComponentStreamTypeUnsupported},
    {TZ_ERR_NOT_RECOGNISED, kComponentStreamTypeUnsupported},
    {TZ_ERR_CREATE_THREAD, kComponentThreadError},
    {TZ_ERR_CLOSE_THREAD, kComponentThreadError},
    {TZ_ERR_NULL_PARAM, kComponentParameterError},
    {TZ_ERR_INDEX_OUT_OF_RANGE, kComponentParameterError},
    {TZ_ERR_FILE_OPEN, kComponentFileOpenError},
    {TZ_ERR_FILE_SIZE_ZERO, kComponentFileReadError},
    {TZ_ERR_FILE_READ, kComponentFileReadError},
    {TZ_ERR_FILE_FORMAT, kComponentStreamFormatError},
    {TZ_ERR_BUFFER_OVERFLOW, kComponentBufferOverflow},
    {TZ_ERR_OUT_OF_MEMORY, kComponentOutOfMemory},
    {TZ_ERR_LIST_EMPTY, kComponentNothingToFetch},
};

constexpr size_t kBlockEntrySize = 16;

void AddVideoKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["rate"] = frame.frameRate;
    map["width"] = frame.width;
    map["height"] = frame.height;
    map["deinterlace"] = ToExternalDeinterlace(frame.deinterlace);
    map["mediaflag"] = frame.mediaFlag;
}

void AddAudioKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["samplespersec"] = frame.samplesPerSec;
    map["bitspersample"] = frame.bitsPerSample;
    map["channels"] = frame.channels;
}

// A frame without a date has no time stamp either.
void AddTimeKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    const std::array date = {frame.year,   frame.month,  frame.day,        frame.hour,
                             frame.minute, frame.second, frame.millisecond};
    if (std::ranges::all_of(date, [](int32_t word) { return word == 0; })) {
        return;
    }
    constexpr const char* kDateKeys[] = {"year", "month", "day", "hour", "minute", "second", "millisecond"};
    for (size_t i = 0; i < date.size(); ++i) {
        map[kDateKeys[i]] = date[i];
    }
    map["timestamp"] = frame.timeStamp;
}

// The grid of picture blocks. Its size replaces the frame's; the table of block places is read only when it
// has one entry a block and lies among the frame's bytes.
void AddSliceKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["n_slice"] = frame.nSlice;
    map["m_slice"] = frame.mSlice;
    map["width"] = frame.sliceWidth;
    map["height"] = frame.sliceHeight;
    // Two 16-bit counts: their product needs 32 unsigned bits.
    const uint32_t blocks = uint32_t{frame.nSlice} * frame.mSlice;
    if (blocks != frame.blockTableLen / kBlockEntrySize) {
        return;
    }
    CByteReader table(DataOf(frame));
    table = table.At(frame.blockTableOffset).Sub(uint64_t{blocks} * kBlockEntrySize);
    if (!table.Ok()) {
        return;
    }
    // The table has at most 65535 / 16 entries, so the block number fits an int.
    for (int block = 1; block <= static_cast<int>(blocks); ++block) {
        CByteReader entry = table.Sub(kBlockEntrySize);
        map[MakeIndexedKey("blockpos_left_", block)] = entry.S16LE();
        map[MakeIndexedKey("blockpos_top_", block)] = entry.S16LE();
        map[MakeIndexedKey("blockpos_right_", block)] = entry.S16LE();
        map[MakeIndexedKey("blockpos_bottom_", block)] = entry.S16LE();
        map[MakeIndexedKey("blockdata_offset_", block)] = entry.S32LE();
    }
}

void AddFisheyeKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["fisheyegain"] = frame.fisheyeGain;
    map["fisheyedenoiselevel"] = frame.fisheyeDenoiseLevel;
    map["fishinstallstyle"] = frame.fisheyeInstallStyle;
    map["fisheyecorrectmode"] = frame.fisheyeCorrectMode;
    map["fisheyecircle_x"] = frame.fisheyeCircleX;
    map["fisheyecircle_y"] = frame.fisheyeCircleY;
    map["fisheyeradius"] = frame.fisheyeRadius;
}

void AddSignatureKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["digtalsignaturesamplelen"] = frame.signatureSampleLen;
    map["digtalsignatureencdeclen"] = frame.signatureEncDecLen;
    map["digtalsignaturedigestalgorithm"] = ToExternalDigestAlgorithm(frame.signatureDigestAlgorithm);
    map["digtalsignatureencryptalogrithm"] = ToExternalEncryptAlgorithm(frame.signatureEncryptAlgorithm);
    // The address as a 32-bit host would see it.
    map["digtalsignatureencdecptr"] =
        static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame.signatureEncDecData)));
}

void AddRatioKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["ratiowidth"] = frame.ratioWidth;
    map["ratioheigth"] = frame.ratioHeight;
    map["ratioencodewidth"] = frame.ratioEncodeWidth;
    map["ratioencodeheight"] = frame.ratioEncodeHeight;
}

// Each group is present when its marker is.
void AddExtensionKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    if (frame.fogFlag != 0) {
        map["fogthmode"] = frame.fogThMode;
        map["fogthintension"] = frame.fogThIntension;
        map["fogairlightmode"] = frame.fogAirLightMode;
        map["fogairlightintension"] = frame.fogAirLightIntension;
    }
    if (frame.svcAllLevels != 0) {
        map["svcalllevels"] = frame.svcAllLevels;
        map["svclevelorder"] = frame.svcLevelOrder;
    }
    if (frame.tpCompanyType != 0) {
        map["tpcompanytype"] = frame.tpCompanyType;
        map["tpstreamheaderlen"] = frame.tpStreamHeaderLen;
    }
    if (frame.maTotalChannels != 0) {
        map["matotalchannels"] = frame.maTotalChannels;
        map["macurchannel"] = frame.maCurChannel;
    }
    if (frame.encryptType != 0) {
        map["encrypttype"] = frame.encryptType;
        map["encryptlen"] = frame.encryptLen;
        map["encryptoffset"] = frame.encryptOffset;
    }
    if (frame.customChangeType != 0) {
        map["customchangetype"] = frame.customChangeType;
        map["custonchangelen"] = frame.customChangeLen;
        map["custonchangevalue"] = frame.customChangeValue;
    }
    if (frame.rateDenominator != 0) {
        map["ratevalue"] = frame.rateValue;
        map["ratedenominator"] = frame.rateDenominator;
    }
    if (frame.nSlice != 0 && frame.mSlice != 0) {
        AddSliceKeys(frame, map);
    }
    if (frame.fisheyeInstallStyle != 0) {
        AddFisheyeKeys(frame, map);
    }
    if (frame.signatureSampleLen != 0) {
        AddSignatureKeys(frame, map);
    }
    if (frame.ratioWidth != 0 && frame.ratioHeight != 0) {
        AddRatioKeys(frame, map);
    }
    if (frame.rotationAngle != 0) {
        map["rotationangle"] = frame.rotationAngle;
    }
}

// The header is what precedes the body among the frame's bytes; 0 when the body lies elsewhere.
int64_t HeaderLength(const TZ_FRAME_INFO& frame)
{
    const size_t offset = OffsetInFrame(frame, frame.frameBody);
    return offset == kNotFound ? 0 : static_cast<int64_t>(offset);
}

void AddFrameKeys(const TZ_FRAME_INFO& frame, KeyValueMap& map)
{
    map["frametype"] = ToExternalFrameType(frame.frameType);
    map["framesubtype"] = ToExternalFrameSubType(frame.frameSubType);
    map["encodetype"] = ToExternalEncodeType(frame.frameType, frame.encodeType);
    map["streamtype"] = ToExternalStreamType(frame.streamType);
    map["frameseq"] = frame.frameSeq;
    map["valid"] = ToExternalValid(frame.valid);
    map["framedatalen"] = frame.frameDataLen;
    map["framebodylen"] = frame.frameBodyLen;
    map["headerlen"] = HeaderLength(frame);
    if (frame.frameType == TZ_FRAME_VIDEO) {
        AddVideoKeys(frame, map);
    } else if (frame.frameType == TZ_FRAME_AUDIO) {
        AddAudioKeys(frame, map);
    }
    AddTimeKeys(frame, map);
    AddExtensionKeys(frame, map);
}

}  // namespace

CTessaroDataImpl FrameToKeyValues(const TZ_FRAME_INFO* frame, const FRAME_POS_INFO* position,
                                  const MEDIA_FILE_INFO* fileInfo, KeyValueMap& map)
{
    if (frame) {
        AddFrameKeys(*frame, map);
    }
    if (position) {
        map["fileoffset"] = position->frameOffset;
    }
    if (fileInfo) {
        AddFileInfoKeys(*fileInfo, map);
    }
    return frame ? CTessaroDataImpl(DataOf(*frame)) : CTessaroDataImpl();
}

void AddFileInfoKeys(const MEDIA_FILE_INFO& fileInfo, KeyValueMap& map)
{
    map["filelength"] = fileInfo.fileLength;
    map["createtime"] = fileInfo.createTime;
    map["fileduration"] = fileInfo.fileDuration;
    map["framecount"] = fileInfo.frameCount;
    map["videocount"] = fileInfo.videoCount;
    map["audiocount"] = fileInfo.audioCount;
    map["keyframecount"] = fileInfo.keyFrameCount;
    map["maxframesize"] = fileInfo.maxFrameSize;
}

std::string MakeIndexedKey(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

int64_t ToExternalFrameType(int32_t frameType)
{
    return MapCode(kFrameTypes, frameType, kUnknownFrameType);
}

int64_t ToExternalFrameSubType(int32_t frameSubType)
{
    return MapCode(kFrameSubTypes, frameSubType);
}

int64_t ToExternalEncodeType(int32_t frameType, int32_t encodeType)
{
    switch (frameType) {
        case TZ_FRAME_VIDEO: return MapCode(kVideoCodecs, encodeType);
        case TZ_FRAME_AUDIO: return MapCode(kAudioCodecs, encodeType);
        default: return 0;
    }
}

int64_t ToExternalStreamType(int32_t streamType)
{
    if (streamType >= TZ_STREAM_HENGYI && streamType <= TZ_STREAM_STAR) {
        return streamType;
    }
    return MapCode(kStreamTypes, streamType);
}

int64_t ToExternalValid(int32_t valid)
{
    return MapCode(kStatuses, valid, kUnknownValid);
}

int64_t ToExternalDeinterlace(int32_t deinterlace)
{
    return deinterlace >= 0 && deinterlace <= TZ_DEINTERLACE_DEFAULT ? deinterlace : TZ_DEINTERLACE_DEFAULT;
}

int64_t ToExternalDigestAlgorithm(uint8_t algorithm)
{
    return MapCode(kSignatureAlgorithms, algorithm);
}

int64_t ToExternalEncryptAlgorithm(uint8_t algorithm)
{
    return MapCode(kSignatureAlgorithms, algorithm);
}

int ToExternalError(Result result)
{
    return MapCode(kErrors, result);
}

}  // namespace Korvane::Tessaro
