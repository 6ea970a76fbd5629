#include "fileanalzyer/mkv/ebml.h"

namespace Korvane::Tessaro::Ebml {
namespace {

// The elements of each level, from the top down.
constexpr ElementId kLevel0[] = {kEbmlHeader, kSegment};
constexpr ElementId kLevel1[] = {kDocType, kSeekHead,    kInfo,     kTracks, kCluster,
                                 kCues,    kAttachments, kChapters, kTags};
constexpr ElementId kLevel2[] = {kSeek, kTrackEntry, kTimecode, kBlockGroup, kSimpleBlock, kCuePoint};
constexpr ElementId kLevel3[] = {kSeekId,       kSeekPosition, kTrackNumber, kTrackType,        kCodecId,
                                 kCodecPrivate, kVideo,        kAudio,       kContentEncodings, kBlock};
constexpr ElementId kLevel4[] = {kPixelWidth, kPixelHeight, kSamplingFrequency,
                                 kChannels,   kBitDepth,    kContentEncoding};
constexpr ElementId kLevel5[] = {kContentEncodingOrder, kContentEncodingScope, kContentEncodingType,
                                 kContentCompression, kContentEncryption};
constexpr ElementId kLevel6[] = {kContentCompAlgo, kContentCompSettings};
constexpr std::span<const ElementId> kLevels[] = {kLevel0, kLevel1, kLevel2, kLevel3,
                                                  kLevel4, kLevel5, kLevel6};

// The number with its marker kept; 0 for its length when invalid or cut off.
size_t ReadRaw(ByteSpan bytes, uint64_t& raw)
{
    const size_t length = bytes.empty() ? 0 : VintLength(bytes[0]);
    if (length == 0 || length > bytes.size()) {
        return 0;
    }
    raw = CByteReader(bytes).BigEndian(length);
    return length;
}

}  // namespace

size_t ReadEbmlId(ByteSpan bytes, uint32_t& id)
{
    uint64_t raw = 0;
    const size_t length = ReadRaw(Slice(bytes, 0, kMaxIdSize), raw);
    id = static_cast<uint32_t>(raw);
    return length;
}

size_t ReadEbmlVint(ByteSpan bytes, uint64_t& value)
{
    uint64_t raw = 0;
    const size_t length = ReadRaw(bytes, raw);
    value = length == 0 ? 0 : raw & ~(uint64_t{1} << (7 * length));
    return length;
}

size_t ReadEbmlSignedVint(ByteSpan bytes, int64_t& value)
{
    uint64_t unsignedValue = 0;
    const size_t length = ReadEbmlVint(bytes, unsignedValue);
    value = length == 0 ? 0 : static_cast<int64_t>(unsignedValue) - ((int64_t{1} << (7 * length - 1)) - 1);
    return length;
}

uint64_t ReadUnsigned(ByteSpan data)
{
    return CByteReader(data).BigEndian(std::min(data.size(), sizeof(uint64_t)));
}

std::optional<ElementHeader> ReadElementHeader(ByteSpan bytes)
{
    ElementHeader header;
    const size_t idSize = ReadEbmlId(bytes, header.id);
    const size_t sizeSize = idSize == 0 ? 0 : ReadEbmlVint(bytes.subspan(idSize), header.size);
    if (sizeSize == 0) {
        return std::nullopt;
    }
    header.headerSize = idSize + sizeSize;
    header.unknownSize = header.size == (uint64_t{1} << (7 * sizeSize)) - 1;
    return header;
}

uint8_t LevelOf(uint32_t id)
{
    for (uint8_t level = 0; level < std::size(kLevels); ++level) {
        if (std::ranges::find(kLevels[level], id) != kLevels[level].end()) {
            return level;
        }
    }
    return kAnyLevel;
}

std::optional<ElementHeader> ReadSizedHeader(ByteSpan bytes)
{
    std::optional<ElementHeader> header = ReadElementHeader(bytes);
    if (header && header->unknownSize) {
        const auto headerAt = [bytes](uint64_t position) {
            return ReadElementHeader(bytes.subspan(static_cast<size_t>(position)));
        };
        header->size = FindUnknownSizeEnd(headerAt, LevelOf(header->id), header->headerSize, bytes.size()) -
                       header->headerSize;
    }
    return header;
}

}  // namespace Korvane::Tessaro::Ebml
