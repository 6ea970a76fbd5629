/*
 * Walks the start codes of an MPEG video frame up to its first slice and collects size, rate, type
 * and structure on the way. The sequence header fills the members, its extension widens them, and
 * the picture header copies them into the record, so later frames without a sequence header still
 * get a size and rate. An extension is checked against the unit before it, because its meaning
 * depends on what it extends.
 */
#include "streamanalzyer/es/mpeg2esparser.h"

#include "base/codetable.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

// By frame_rate_code; 0 is no rate. The codes from 9 on are not in the standard, but some encoders use them.
constexpr std::array<int32_t, 16> kFrameRates = {0, 24, 24, 25, 30, 30, 50, 60, 60, 15, 5, 10, 12};

constexpr CodePair kCodingTypes[] = {{1, TZ_SUBTYPE_I}, {2, TZ_SUBTYPE_P}, {3, TZ_SUBTYPE_B}};

constexpr uint32_t kSequenceExtension = 1;
constexpr uint32_t kPictureCodingExtension = 8;
// The sequence header holds the lower 12 bits of each side; the sequence extension adds two more
// on top.
constexpr unsigned kSizeBits = 12;

constexpr bool IsSlice(uint8_t id)
{
    return id >= Mpeg2::kFirstSlice && id <= Mpeg2::kLastSlice;
}

// The motion vector ranges tell the picture's type: a direction that is not predicted has both f_codes 15.
void ReadPictureCoding(CBitReader& bits, TZ_FRAME_INFO& frame)
{
    // Each direction has two f_codes of four bits, so 15 in both reads as 0xFF.
    constexpr uint32_t kUnused = 0xFF;
    const bool forward = bits.ReadBits(8) != kUnused;
    const bool backward = bits.ReadBits(8) != kUnused;
    bits.SkipBits(2);  // intra_dc_precision
    const auto structure = static_cast<int32_t>(bits.ReadBits(2));
    if (bits.Ok()) {
        // Backward is tested first, since a B picture may use both directions. Bytes FF FF give I,
        // 11 FF gives P and 11 11 gives B.
        frame.frameSubType = backward ? TZ_SUBTYPE_B : forward ? TZ_SUBTYPE_P : TZ_SUBTYPE_I;
        frame.pictureStructure = structure;
    }
}

// MPEG-1 pictures have no coding extension, so their type is the one that the picture header states; an
// MPEG-2 picture's extension comes later and has the last word.
void ReadCodingType(CBitReader bits, TZ_FRAME_INFO& frame)
{
    bits.SkipBits(10);  // temporal_reference
    // A code outside the table leaves the sub-type that the record already had.
    frame.frameSubType = MapCode(kCodingTypes, bits.ReadBits(3), frame.frameSubType);
}

}  // namespace

int CMPEG2ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    // Starting from an id that nothing may extend makes an extension at the head of the data count
    // as misplaced.
    uint8_t previous = Mpeg2::kSequenceEnd;  // which no extension follows
    for (ByteSpan unit = NextUnit(data); !unit.empty(); unit = NextUnit(unit)) {
        const uint8_t id = unit[0];
        if (IsSlice(id)) {
            // Reaching a slice is the one way to success: all headers of the picture lie before
            // it.
            return kParsed;
        }
        const CBitReader bits(unit.subspan(1));
        int result = kParsed;
        switch (id) {
            case Mpeg2::kSequence: result = ReadSequenceHeader(bits); break;
            case Mpeg2::kExtension: result = ReadExtension(bits, previous, frame); break;
            // The size is copied here and not at the sequence header, because the sequence
            // extension in between may still add to it.
            case Mpeg2::kPicture: ReadCodingType(bits, frame); [[fallthrough]];
            case Mpeg2::kUserData:
                frame.width = m_width;
                frame.height = m_height;
                frame.frameRate = m_frameRate;
                break;
            // Skips the update of `previous` as well, so a unit of another id does not separate an
            // extension from its header, while user data does.
            default: continue;
        }
        if (result != kParsed) {
            return result;
        }
        previous = id;
    }
    return kNotParsed;
}

// Stateless, unlike ParseFrameInfo: it takes the type from the picture header alone and gives up
// at the first slice.
int32_t CMPEG2ESParser::GetFrameType(ByteSpan data) const
{
    for (ByteSpan unit = NextUnit(data); !unit.empty() && !IsSlice(unit[0]); unit = NextUnit(unit)) {
        if (unit[0] == Mpeg2::kPicture) {
            CBitReader bits(unit.subspan(1));
            bits.SkipBits(10);  // temporal_reference
            return MapCode(kCodingTypes, bits.ReadBits(3), TZ_SUBTYPE_NONE);
        }
    }
    return TZ_SUBTYPE_NONE;
}

bool CMPEG2ESParser::IsFrameStart(ByteSpan data) const
{
    // Of the slices only the first one's id counts, so data holding nothing but later slices of a
    // picture is no start.
    constexpr std::array<uint8_t, 5> kIds = {Mpeg2::kPicture, Mpeg2::kFirstSlice, Mpeg2::kSequence,
                                             Mpeg2::kSequenceEnd, Mpeg2::kGroup};
    for (ByteSpan unit = NextUnit(data); !unit.empty(); unit = NextUnit(unit)) {
        if (std::ranges::count(kIds, unit[0]) != 0) {
            return true;
        }
    }
    return false;
}

int CMPEG2ESParser::ReadSequenceHeader(CBitReader bits)
{
    const auto width = static_cast<int32_t>(bits.ReadBits(kSizeBits));
    const auto height = static_cast<int32_t>(bits.ReadBits(kSizeBits));
    const uint32_t aspectRatio = bits.ReadBits(4);
    // Four bits cannot index past the 16 entries; codes 13 to 15 have no initializer and so read
    // as 0, which is refused below.
    const int32_t frameRate = kFrameRates[bits.ReadBits(4)];
    if (!bits.Ok() || width == 0 || height == 0) {
        return kNotParsed;
    }
    if (aspectRatio == 0) {
        return kBadAspectRatio;
    }
    if (frameRate == 0) {
        return kBadFrameRate;
    }
    // The members change only after every check has passed, so a bad header leaves the last valid
    // values in place.
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    return kParsed;
}

int CMPEG2ESParser::ReadExtension(CBitReader bits, uint8_t previous, TZ_FRAME_INFO& frame)
{
    const uint32_t kind = bits.ReadBits(4);
    if (kind == kSequenceExtension) {
        // The sizes must be fresh from a sequence header, or the bits would be merged into a size
        // already extended. A second sequence extension in a row fails here too.
        if (previous != Mpeg2::kSequence) {
            return kMisplacedExtension;
        }
        bits.SkipBits(8 + 1 + 2);  // profile and level, progressive_sequence, chroma_format
        // A width of 5120 comes as 1024 in the header and 1 here: 1 << 12 is 4096, and 4096 | 1024
        // is 5120.
        m_width |= static_cast<int32_t>(bits.ReadBits(2) << kSizeBits);
        m_height |= static_cast<int32_t>(bits.ReadBits(2) << kSizeBits);
    } else if (kind == kPictureCodingExtension) {
        if (previous != Mpeg2::kPicture) {
            return kMisplacedExtension;
        }
        ReadPictureCoding(bits, frame);
    }
    return kParsed;
}

}  // namespace Korvane::Tessaro
