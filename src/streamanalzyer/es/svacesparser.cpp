/*
 * Reads SVAC, whose NAL units resemble H.264's but have a header layout and type numbers of their
 * own. ParseFrameInfo and GetFrameType look for the first picture in the data, and the former also
 * reads the last sequence header before it. Parsing by single units goes through ParseSPS, which
 * keeps whether the stream has frames only, and ParseSliceHeader, which needs that to know which
 * fields are coded. IsFrameStart and IsNewFrame share one bounded search and differ in the units
 * they accept.
 */
#include "streamanalzyer/es/svacesparser.h"

#include "avocet/h264syntax.h"
#include "base/codetable.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kFirstUnitOpener = 6;
constexpr uint32_t kSequenceHeader = 7;
constexpr uint32_t kLastUnitOpener = 9;

constexpr CodePair kPictureNalTypes[] = {
    {1, TZ_SUBTYPE_P}, {2, TZ_SUBTYPE_I}, {3, TZ_SUBTYPE_P}, {4, TZ_SUBTYPE_I}};

// Types 3 to 5 repeat the frame types of 0 to 2.
constexpr CodePair kSliceTypes[] = {{0, TZ_SUBTYPE_P}, {1, TZ_SUBTYPE_B}, {2, TZ_SUBTYPE_I},
                                    {3, TZ_SUBTYPE_P}, {4, TZ_SUBTYPE_B}, {5, TZ_SUBTYPE_I}};

constexpr uint32_t TypeOf(uint8_t header)
{
    // The type is in bits 2 to 5: 0x1C gives 7, a sequence header.
    return Bits(header, 2, 4);
}

// TZ_SUBTYPE_NONE for a NAL unit that is no picture.
constexpr int32_t PictureTypeOf(uint8_t header)
{
    return MapCode(kPictureNalTypes, TypeOf(header), TZ_SUBTYPE_NONE);
}

constexpr bool IsPicture(uint8_t header)
{
    return PictureTypeOf(header) != TZ_SUBTYPE_NONE;
}

constexpr bool BeginsUnit(uint8_t header)
{
    return IsPicture(header) || (TypeOf(header) >= kFirstUnitOpener && TypeOf(header) <= kLastUnitOpener);
}

bool HasLeadingNal(ByteSpan data, bool (*wanted)(uint8_t header))
{
    // Looks at the first 256 bytes alone, which bounds the cost for large frames; a unit that
    // begins later goes unnoticed.
    constexpr size_t kWindow = 256;
    for (ByteSpan nal = NextUnit(Slice(data, 0, kWindow)); !nal.empty(); nal = NextUnit(nal)) {
        if (wanted(nal[0])) {
            return true;
        }
    }
    return false;
}

struct FirstPicture {
    int32_t type = TZ_SUBTYPE_NONE;
    ByteSpan sequenceHeader;  // the last before it
};

FirstPicture FindSvacPictureNal(ByteSpan data)
{
    FirstPicture picture;
    // A unit of a single byte ends the walk as an empty one does. Without a picture the type stays
    // TZ_SUBTYPE_NONE, but a sequence header already seen is still returned.
    for (ByteSpan nal = NextUnit(data); nal.size() > 1; nal = NextUnit(nal)) {
        if (IsPicture(nal[0])) {
            picture.type = PictureTypeOf(nal[0]);
            break;
        }
        if (TypeOf(nal[0]) == kSequenceHeader) {
            picture.sequenceHeader = nal;
        }
    }
    return picture;
}

// A sequence header's payload: the header byte's lowest bit says that a second header byte follows it.
ByteSpan SequencePayload(ByteSpan nal)
{
    // 0x1C has its lowest bit clear and the payload starts at 1; 0x1D has it set and the payload
    // starts at 2.
    return Slice(nal, nal.empty() ? 0 : 1 + Bits(nal[0], 0, 1));
}

struct Sequence {
    int32_t width = 0;  // in whole macroblocks
    int32_t height = 0;
    bool framesOnly = false;
    bool scalable = false;  // an upper layer doubles the size
    std::optional<int32_t> frameRate;
};

std::optional<Sequence> ReadSequence(ByteSpan payload)
{
    CParameterSetReader bits(payload);
    bits.SkipBits(8 + 8);  // profile, level
    bits.ReadUE();         // id
    bits.SkipBits(2);      // chroma format
    SkipCodes(bits, 2);    // bit depths
    // Sizes are coded in macroblocks less one: 119 gives 120 * 16 = 1920. In 64 bits neither the
    // addition nor the product can wrap, so a huge code reaches the limit check below as it is.
    const uint64_t width = (uint64_t{bits.ReadUE()} + 1) * kMacroblockSide;
    const uint64_t height = (uint64_t{bits.ReadUE()} + 1) * kMacroblockSide;
    if (!bits.Ok() || std::max(width, height) > kMaxPictureSide) {
        return std::nullopt;
    }
    Sequence sequence = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    sequence.framesOnly = bits.ReadBit();
    bits.SkipBits(1);
    sequence.scalable = bits.ReadBit();
    const bool hasUsability = bits.ReadBit();
    if (hasUsability && bits.ReadBit()) {
        const int32_t frameRate = ReadFrameRate(bits, 1);
        // A rate that runs past the end of the data is dropped, while the size read before it
        // stands.
        sequence.frameRate = bits.Ok() ? std::optional(frameRate) : std::nullopt;
    }
    return sequence;
}

// SVAC states no cropping, so the two common sizes that need it are known by sight.
int32_t DisplayedHeight(const Sequence& sequence)
{
    if (sequence.width == 1920 && sequence.height == 1088) {
        return 1080;
    }
    return sequence.width == 1280 && sequence.height == 736 ? 720 : sequence.height;
}

void ParseSvacSps(ByteSpan nal, TZ_FRAME_INFO& frame)
{
    if (const auto sequence = ReadSequence(SequencePayload(nal))) {
        const int32_t scale = sequence->scalable ? 2 : 1;
        frame.width = sequence->width * scale;
        // The cropped height is looked up before doubling: 1088 becomes 1080 and then 2160.
        // Doubled first, 2176 would match neither known size.
        frame.height = DisplayedHeight(*sequence) * scale;
        frame.frameRate = sequence->frameRate.value_or(frame.frameRate);
    }
}

}  // namespace

// Answers kParsed whatever it finds. Without a readable sequence header the record keeps its size,
// and its rate goes through RateOrDefault.
int CSvacESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    const FirstPicture picture = FindSvacPictureNal(data);
    if (!picture.sequenceHeader.empty()) {
        ParseSvacSps(picture.sequenceHeader, frame);
    }
    frame.frameSubType = picture.type;
    frame.frameRate = RateOrDefault(frame.frameRate);
    return kParsed;
}

int32_t CSvacESParser::GetFrameType(ByteSpan data) const
{
    return FindSvacPictureNal(data).type == TZ_SUBTYPE_I ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
}

bool CSvacESParser::IsFrameStart(ByteSpan data) const
{
    return HasLeadingNal(data, IsPicture);
}

bool CSvacESParser::IsNewFrame(ByteSpan data) const
{
    return HasLeadingNal(data, BeginsUnit);
}

NalKind CSvacESParser::KindOf(uint8_t header) const
{
    if (IsPicture(header)) {
        return NalKind::kSlice;
    }
    return TypeOf(header) == kSequenceHeader ? NalKind::kSequenceHeader : NalKind::kOther;
}

ES_SPS_INFO CSvacESParser::ParseSPS(ByteSpan nal)
{
    const auto sequence = ReadSequence(SequencePayload(nal));
    if (!sequence) {
        return {};
    }
    // Kept for the slice headers that follow; an unreadable header leaves the earlier value. The
    // size returned is the coded one, neither cropped nor doubled as in ParseFrameInfo.
    m_framesOnly = sequence->framesOnly;
    return {sequence->width, sequence->height, RateOrDefault(sequence->frameRate.value_or(0))};
}

ES_SLICE_INFO CSvacESParser::ParseSliceHeader(ByteSpan nal) const
{
    CShortHeaderReader bits(nal);
    // The header byte is read through the same reader, which leaves it at the first coded field.
    const bool isIntra = PictureTypeOf(static_cast<uint8_t>(bits.ReadBits(8))) == TZ_SUBTYPE_I;
    ES_SLICE_INFO slice;
    bits.ReadUE();  // picture parameter set
    slice.frameNum = bits.ReadBits(8);
    // Intra pictures carry one more code at this place; leaving it unread would shift every field
    // after it.
    SkipCodes(bits, isIntra ? 1 : 0);
    // A stream of frames only codes no structure, so nothing may be read for it here.
    slice.pictureStructure = m_framesOnly ? TZ_PICTURE_FRAME : H264::ReadPictureStructure(bits);
    slice.firstMb = bits.ReadUE();
    slice.sliceType = bits.ReadUE();
    slice.frameType = MapCode(kSliceTypes, slice.sliceType, TZ_SUBTYPE_NONE);
    // Asked after the last read, so it covers all the fields above.
    slice.readable = bits.Ok();
    return slice;
}

}  // namespace Korvane::Tessaro
