/*
 * Walks the run of tags behind a frame's header and copies their values into the frame's record.
 * ParseExtension asks BytesToRead how much a tag needs, stops if that much is not there, and
 * otherwise offers the tag to four readers in turn, of which at most one acts on it. What the
 * stream parser has to act on later goes into the returned set as well. When a tag occurs twice,
 * the later one overwrites the values of the earlier.
 */
#include "streamanalzyer/kvav/kvavextension.h"

#include "base/bytereader.h"
#include "base/codetable.h"
#include "streamanalzyer/audioformat.h"
#include "streamanalzyer/kvav/kvavheader.h"

namespace Korvane::Tessaro {
namespace {

enum Tag : uint8_t {
    kSmallPicture = 0x80,
    kVideoCodec = 0x81,
    kPicture = 0x82,
    kAudioFormat = 0x83,
    kCustomChange = 0x85,
    kBodyChecksum = 0x88,
    kWholeEncryption = 0x89,
    kExactRate = 0x8A,
    kRotation = 0x8B,
    kAudioFormatEx = 0x8C,
    kFisheye = 0x91,
    kTransparent = 0x92,
    kFog = 0x93,
    kScalable = 0x94,
    kPartEncryption = 0x95,
    kMultiChannel = 0x96,
    kBlockGrid = 0x99,
    kFisheyeCircle = 0x9A,
    kAspectRatio = 0x9B,
    kSignature = 0x9C,
    kExtB0 = 0xB0,
    kExtB1 = 0xB1,
    kExtB2 = 0xB2,
};

constexpr size_t kShortTag = 4;
constexpr size_t kLongTag = 8;
constexpr size_t kTextOffset = 2;
constexpr size_t kBlockEntrySize = 16;
constexpr int32_t kSizeUnit = 8;
constexpr uint8_t kLastWholeCipher = 2;
constexpr uint8_t kLastPartCipher = 4;

constexpr uint8_t kLongTags[] = {kPicture,     kBodyChecksum, kExactRate,      kAudioFormatEx, kFisheye,
                                 kTransparent, kFog,          kPartEncryption, kFisheyeCircle, kAspectRatio};

// An empty mediaFlag leaves the flag in the record as it was, so codec byte 12 changes only the
// encode type.
struct VideoCodec {
    uint8_t codecByte;
    int32_t encodeType;
    std::optional<int32_t> mediaFlag;
};

constexpr VideoCodec kVideoCodecs[] = {
    {1, TZ_VIDEO_MPEG4, 0},
    {2, TZ_VIDEO_H264_ALT, 2},
    {3, TZ_VIDEO_MPEG4, 0},
    {5, TZ_VIDEO_JPEG, 5},
    {8, TZ_VIDEO_H264, 1},
    {9, TZ_VIDEO_MPEG2, {}},
    {10, 10, {}},
    {11, TZ_VIDEO_SVAC, {}},
    {12, TZ_VIDEO_H265, {}},
    {13, TZ_VIDEO_H263, {}},
    {14, TZ_VIDEO_HIK_PRIVATE, {}},
};
// Used for a codec byte that the table lacks, such as 4; unlike an empty flag, its 15 does
// overwrite the record's.
constexpr VideoCodec kUnknownCodec = {0, TZ_ENCODE_NONE, 15};

constexpr CodePair kDeinterlace[] = {{1, 1}, {2, 0}};
constexpr CodePair kAudioExtRates[] = {{1, 16000}, {2, 32000}};

void MapEncodeType(uint8_t codecByte, TZ_FRAME_INFO& frame)
{
    const auto found = std::ranges::find(kVideoCodecs, codecByte, &VideoCodec::codecByte);
    const VideoCodec& codec = found == std::end(kVideoCodecs) ? kUnknownCodec : *found;
    frame.encodeType = codec.encodeType;
    frame.mediaFlag = codec.mediaFlag.value_or(frame.mediaFlag);
}

// 1 stays 1, 2 becomes 0, and any other value becomes the default.
int32_t MapDeinterlace(uint8_t value)
{
    return MapCode(kDeinterlace, value, TZ_DEINTERLACE_DEFAULT);
}

// Moves the cipher numbers up by one, which leaves 0 for an unknown one: with lastKnown 2, the
// numbers 0 to 2 become 1 to 3, and 3 becomes 0.
uint32_t MapEncryptType(uint8_t cipher, uint8_t lastKnown)
{
    return cipher <= lastKnown ? cipher + 1u : 0u;
}

// Takes the reader by reference, so that the caller can read on behind the three bytes used here.
void ParseAudioFormat(CByteReader& tag, TZ_FRAME_INFO& frame)
{
    frame.channels = tag.U8();
    const uint8_t codec = tag.U8();
    SetKVAudioFormat(frame, codec == TZ_AUDIO_G711U_WAVE ? uint8_t{TZ_AUDIO_G711U} : codec, tag.U8());
}

// Serves both the size check and the recorded length, so the two agree. The product is kept modulo
// 65536; 4 columns and 3 rows give 192.
uint16_t BlockTableLength(size_t columns, size_t rows)
{
    return static_cast<uint16_t>(columns * rows * kBlockEntrySize);
}

// The bytes that must be there for the tag at the start of `rest` to be read.
size_t BytesToRead(ByteSpan rest)
{
    CByteReader tag(rest);
    const uint8_t id = tag.U8();
    // When the fixed part of a sized tag is cut short, the length read here does not matter: the
    // eight fixed bytes alone exceed what is left.
    switch (id) {
        // The rows come from a second reader because C++ does not fix the order in which the two
        // arguments are evaluated.
        case kBlockGrid: return kLongTag + BlockTableLength(tag.U8(), CByteReader(rest).At(2).U8());
        case kSignature: return kLongTag + tag.At(4).U16LE();
        case kExtB0: return kLongTag + tag.At(7).U8();
        // Only the tag and its length byte are required, since the text may be empty.
        case kExtB1: return kTextOffset;
        default: return std::ranges::count(kLongTags, id) > 0 ? kLongTag : kShortTag;
    }
}

// Each of the four readers below starts behind the tag byte and ignores the tags that are not its own.

void ReadCodingTag(uint8_t id, CByteReader tag, TZ_FRAME_INFO& frame)
{
    switch (id) {
        case kSmallPicture:
            frame.deinterlace = MapDeinterlace(tag.U8());
            // Sizes are in units of eight pixels: 240 by 135 stands for 1920 by 1080, and a byte
            // reaches 2040 at most.
            frame.width = tag.U8() * kSizeUnit;
            frame.height = tag.U8() * kSizeUnit;
            break;
        case kPicture:
            frame.deinterlace = MapDeinterlace(tag.U8());
            frame.width = tag.At(4).U16LE();
            frame.height = tag.U16LE();
            break;
        case kVideoCodec:
            MapEncodeType(tag.At(2).U8(), frame);
            frame.frameRate = tag.U8();
            break;
        case kExactRate:
            MapEncodeType(tag.At(2).U8(), frame);
            frame.rateValue = tag.At(4).U16LE();
            frame.rateDenominator = tag.U16LE();
            break;
        case kAudioFormat: ParseAudioFormat(tag, frame); break;
        case kAudioFormatEx:
            // The format takes bytes 2 to 4, which leaves the reader at byte 5 for the extra rate.
            ParseAudioFormat(tag.At(2), frame);
            frame.audioExtRate = MapCode(kAudioExtRates, tag.U8());
            break;
        case kAspectRatio:
            frame.ratioWidth = tag.U8();
            frame.ratioHeight = tag.U8();
            frame.ratioEncodeWidth = tag.U8();
            frame.ratioEncodeHeight = tag.U8();
            break;
        default: break;
    }
}

void ReadCameraTag(uint8_t id, CByteReader tag, TZ_FRAME_INFO& frame)
{
    switch (id) {
        case kCustomChange:
            frame.customChangeType = tag.U8();
            frame.customChangeLen = tag.U8();
            frame.customChangeValue = tag.U8();
            break;
        case kRotation: frame.rotationAngle = tag.U8(); break;
        case kFisheye:
            frame.fisheyeGain = tag.U8();
            frame.fisheyeDenoiseLevel = tag.U8();
            frame.fisheyeInstallStyle = tag.U8();
            break;
        case kFisheyeCircle:
            frame.fisheyeCorrectMode = tag.U8();
            frame.fisheyeCircleX = tag.U16LE();
            frame.fisheyeCircleY = tag.U16LE();
            frame.fisheyeRadius = tag.U16LE();
            break;
        case kTransparent:
            frame.tpCompanyType = tag.At(2).U16LE();
            frame.tpStreamHeaderLen = tag.U16LE();
            break;
        case kFog:
            // No byte of the tag carries this flag; the presence of the tag sets it.
            frame.fogFlag = 1;
            frame.fogThMode = tag.U8();
            frame.fogThIntension = tag.U8();
            frame.fogAirLightMode = tag.U8();
            frame.fogAirLightIntension = tag.U8();
            break;
        case kMultiChannel:
            frame.maTotalChannels = tag.U8();
            frame.maCurChannel = tag.U8();
            break;
        default: break;
    }
}

// The tags that state a length of their own.
void ReadSizedTag(uint8_t id, CByteReader tag, size_t offsetInFrame, TZ_FRAME_INFO& frame)
{
    switch (id) {
        case kBlockGrid:
            frame.nSlice = tag.U8();
            frame.mSlice = tag.U8();
            frame.sliceWidth = tag.U16LE();
            frame.sliceHeight = tag.U16LE();
            frame.blockTableLen = BlockTableLength(frame.nSlice, frame.mSlice);
            // The table follows the tag's eight fixed bytes and is located from the start of the
            // frame: for a tag that opens the area, 24 + 0 + 8 = 32.
            frame.blockTableOffset = static_cast<uint16_t>(offsetInFrame + kLongTag);
            break;
        case kSignature:
            frame.signatureSampleLen = tag.U24LE();
            frame.signatureEncDecLen = tag.U16LE();
            // A zero byte is stored as 1 and any other value as 0, here and in the next line.
            frame.signatureDigestAlgorithm = tag.U8() == 0;
            frame.signatureEncryptAlgorithm = tag.U8() == 0;
            frame.signatureEncDecData = tag.Rest().data();
            break;
        case kExtB0:
            frame.extB0Value = tag.At(2).U16LE();
            frame.extB0DataLen = tag.At(7).U8();
            frame.extB0Data = tag.Rest().data();
            break;
        case kExtB1: {
            const ByteSpan text = tag.At(kTextOffset).Rest();
            frame.extB1Text = reinterpret_cast<const char*>(text.data());
            // The text ends before its first zero byte or at the end of the area, whatever length
            // the tag states. The frame header limits the area to 255 bytes, so the result fits
            // its byte.
            frame.extB1TextLen = static_cast<uint8_t>(std::ranges::find(text, 0) - text.begin());
            break;
        }
        case kExtB2:
            // Needs frameSeq to be set before the tags are read. The subtraction is unsigned so
            // that it may wrap: with 30 in the tag, sequence 100 gives 70 and sequence 10 gives
            // -20.
            frame.extB2SeqOffset =
                static_cast<int32_t>(static_cast<uint32_t>(frame.frameSeq) - tag.At(2).U16LE());
            break;
        default: break;
    }
}

// The tags that the parser itself has to act on.
void ReadHandlingTag(uint8_t id, CByteReader tag, TZ_FRAME_INFO& frame, CKVAVExtensionSet& set)
{
    switch (id) {
        // Braces fix the order of evaluation, so the value is read from bytes 1 to 4 before the
        // reader moves to byte 7.
        case kBodyChecksum: set.bodyChecksum = KVAVBodyChecksum{tag.U32LE(), tag.At(7).U8()}; break;
        case kWholeEncryption:
            // The tag gives no length; CKVAVStream::Describe enters that of the body.
            set.wholeBodyEncrypted = true;
            frame.encryptType = MapEncryptType(tag.U8(), kLastWholeCipher);
            break;
        case kPartEncryption:
            set.partEncrypted = true;
            frame.encryptType = MapEncryptType(tag.U8(), kLastPartCipher);
            // Counted from the start of the body, not of the frame; DecryptFrameBody adds the
            // body's offset.
            frame.encryptOffset = tag.U8();
            frame.encryptLen = tag.At(4).S32LE();
            break;
        case kScalable:
            set.scalable = true;
            frame.svcAllLevels = tag.U8();
            frame.svcLevelOrder = tag.U8();
            break;
        default: break;
    }
}

}  // namespace

CKVAVExtensionSet ParseExtension(ByteSpan area, TZ_FRAME_INFO& frame)
{
    CKVAVExtensionSet set;
    // The first step of 1 only lets the loop begin. A tag that states a length of 0 ends the walk,
    // which would otherwise stay on it forever.
    for (size_t offset = 0, step = 1; offset < area.size() && step != 0; offset += step) {
        const ByteSpan rest = area.subspan(offset);
        const size_t size = BytesToRead(rest);
        if (size > rest.size()) {
            break;
        }
        CByteReader tag(rest);
        const uint8_t id = tag.U8();
        ReadCodingTag(id, tag, frame);
        ReadCameraTag(id, tag, frame);
        ReadSizedTag(id, tag, kKVAVHeaderSize + offset, frame);
        ReadHandlingTag(id, tag, frame, set);
        // The tags B0 to B2 give the distance to the next tag in byte 1, and it may differ from
        // the size needed to read them. The reader still stands at that byte, because the four
        // calls above worked on copies.
        step = id >= kExtB0 && id <= kExtB2 ? tag.U8() : size;
    }
    // Done after the walk, so that it holds whether the codec tag comes before or behind the
    // picture tag.
    if (frame.encodeType == TZ_VIDEO_MPEG4 || frame.encodeType == TZ_VIDEO_H264_ALT) {
        frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    }
    return set;
}

}  // namespace Korvane::Tessaro
