// EBML, the binary layout of Matroska files (RFC 8794). Every element is an ID, a size and that many bytes of
// data; ID and size are variable-length numbers whose first byte tells their length:
//
//     1xxxxxxx                one byte       01xxxxxx xxxxxxxx         two bytes    ...    00000001 + 7 bytes
//
// An ID keeps its length marker (1A 45 DF A3 is 0x1A45DFA3); a size loses it (0x81 is 1). All numbers are
// big-endian. A size whose value bits are all set, in a field of any length, means "unknown": a master
// element written that way (a Segment or a Cluster of a live stream) goes on until an element that cannot be
// its child begins, one of its own level or above, or until its parent ends.
#pragma once

#include <algorithm>
#include <bit>
#include <optional>

#include "base/bytereader.h"

namespace Korvane::Tessaro::Ebml {

enum ElementId : uint32_t {
    kEbmlHeader = 0x1A45DFA3,
    kDocType = 0x4282,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kInfo = 0x1549A966,
    kCues = 0x1C53BB6B,
    kAttachments = 0x1941A469,
    kChapters = 0x1043A770,
    kTags = 0x1254C367,
    kVoid = 0xEC,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackType = 0x83,
    kCodecId = 0x86,
    kCodecPrivate = 0x63A2,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kAudio = 0xE1,
    kSamplingFrequency = 0xB5,
    kChannels = 0x9F,
    kBitDepth = 0x6264,
    kContentEncodings = 0x6D80,
    kContentEncoding = 0x6240,
    kContentEncodingOrder = 0x5031,
    kContentEncodingScope = 0x5032,
    kContentEncodingType = 0x5033,
    kContentCompression = 0x5034,
    kContentCompAlgo = 0x4254,
    kContentCompSettings = 0x4255,
    kContentEncryption = 0x5035,
    kCluster = 0x1F43B675,
    kTimecode = 0xE7,
    kBlockGroup = 0xA0,
    kBlock = 0xA1,
    kSimpleBlock = 0xA3,
    kCuePoint = 0xBB,
};

// The longest ID and size field there are.
inline constexpr size_t kMaxIdSize = 4;
inline constexpr size_t kMaxVintSize = 8;
inline constexpr size_t kMaxHeaderSize = kMaxIdSize + kMaxVintSize;

// 1 to 8; 0 for a first byte of 0, which has no marker.
constexpr size_t VintLength(uint8_t first)
{
    return first == 0 ? 0 : static_cast<size_t>(std::countl_zero(first)) + 1;
}

// The readers give the number's length in bytes, and 0 when it is invalid or cut off.
size_t ReadEbmlId(ByteSpan bytes, uint32_t& id);
size_t ReadEbmlVint(ByteSpan bytes, uint64_t& value);

// A size difference of EBML lacing: the unsigned value less half its range.
size_t ReadEbmlSignedVint(ByteSpan bytes, int64_t& value);

// An unsigned big-endian number of up to eight bytes, as element data holds them.
uint64_t ReadUnsigned(ByteSpan data);

struct ElementHeader {
    uint32_t id = 0;
    size_t headerSize = 0;  // ID and size field
    uint64_t size = 0;      // of the data
    bool unknownSize = false;

    uint64_t TotalSize() const { return headerSize + size; }
};

// How deep an element stands: 0 for the EBML header and the Segment, 1 for the Segment's children, and so on.
// Void, CRC-32 and the elements not listed here may stand anywhere, and end no element of unknown size.
inline constexpr uint8_t kAnyLevel = UINT8_MAX;

uint8_t LevelOf(uint32_t id);

// Whether an element that begins inside one of unknown size at `level` ends it.
inline bool EndsUnknownSize(uint8_t level, uint32_t id)
{
    return LevelOf(id) <= level;
}

// Where the data of an element of unknown size at `level`, starting at `start`, ends: at the first element
// that ends it, at a header that is invalid or runs past `end`, or at `end`. `headerAt(position)` reads the
// header there. A child of unknown size is followed only when it is deeper than its parent, which bounds the
// depth of the search.
template <typename HeaderAt>
uint64_t FindUnknownSizeEnd(HeaderAt headerAt, uint8_t level, uint64_t start, uint64_t end)
{
    uint64_t position = start;
    while (position < end) {
        const std::optional<ElementHeader> header = headerAt(position);
        if (!header || EndsUnknownSize(level, header->id) || header->headerSize > end - position) {
            break;
        }
        uint64_t size = header->size;
        if (header->unknownSize) {
            const uint8_t childLevel = LevelOf(header->id);
            if (childLevel <= level || childLevel == kAnyLevel) {
                break;
            }
            size = FindUnknownSizeEnd(headerAt, childLevel, position + header->headerSize, end) - position -
                   header->headerSize;
        }
        if (size > end - position - header->headerSize) {
            break;
        }
        position += header->headerSize + size;
    }
    return position;
}

// Nothing when the header is invalid or does not stand whole in the bytes.
std::optional<ElementHeader> ReadElementHeader(ByteSpan bytes);

// The header of the element at the start of the bytes, with an unknown size resolved within them.
std::optional<ElementHeader> ReadSizedHeader(ByteSpan bytes);

// Calls `visit(header, data)` with each child that lies whole in the parent's data, in order. A child whose
// header is invalid or that runs past the end ends the walk.
template <typename Visitor>
void ForEachChild(ByteSpan parent, Visitor visit)
{
    for (ByteSpan rest = parent; const auto header = ReadSizedHeader(rest);) {
        if (header->size > rest.size() - header->headerSize) {
            return;
        }
        visit(*header, rest.subspan(header->headerSize, static_cast<size_t>(header->size)));
        rest = rest.subspan(static_cast<size_t>(header->TotalSize()));
    }
}

}  // namespace Korvane::Tessaro::Ebml
