#include "fileanalzyer/mkv/mkvcluster.h"

#include <algorithm>

namespace Korvane::Tessaro {
namespace {

enum Lacing : uint8_t { kNoLacing = 0x00, kXiphLacing = 0x02, kFixedLacing = 0x04, kEbmlLacing = 0x06 };
constexpr uint8_t kLacingMask = 0x06;
constexpr size_t kTimeCodeAndFlagsSize = 3;
constexpr uint8_t kXiphContinues = 0xFF;

// The sizes of the frames but the last, read from the reader; nothing when they cannot be.
std::optional<std::vector<uint64_t>> ReadXiphSizes(CByteReader& reader, size_t count)
{
    std::vector<uint64_t> sizes(count);
    for (uint64_t& size : sizes) {
        for (uint8_t byte = kXiphContinues; byte == kXiphContinues && reader.Ok();) {
            byte = reader.U8();
            size += byte;
        }
    }
    return reader.Ok() ? std::optional(std::move(sizes)) : std::nullopt;
}

std::optional<std::vector<uint64_t>> ReadEbmlSizes(CByteReader& reader, size_t count)
{
    std::vector<uint64_t> sizes;
    int64_t size = 0;
    for (size_t i = 0; i < count; ++i) {
        int64_t difference = 0;
        uint64_t first = 0;
        const size_t length = i == 0 ? Ebml::ReadEbmlVint(reader.Rest(), first)
                                     : Ebml::ReadEbmlSignedVint(reader.Rest(), difference);
        size = i == 0 ? static_cast<int64_t>(first) : size + difference;
        if (length == 0 || size < 0) {
            return std::nullopt;
        }
        reader.Skip(length);
        sizes.push_back(static_cast<uint64_t>(size));
    }
    return sizes;
}

}  // namespace

bool CMKVCluster::ParseSimpleBlock(ByteSpan head, uint64_t size, int64_t offset)
{
    head = Slice(head, 0, static_cast<size_t>(std::min<uint64_t>(size, head.size())));
    uint64_t trackNumber = 0;
    const size_t numberSize = Ebml::ReadEbmlVint(head, trackNumber);
    CByteReader reader(head);
    const uint8_t lacing = reader.Skip(numberSize + kTimeCodeAndFlagsSize - 1).U8() & kLacingMask;
    if (numberSize == 0 || !reader.Ok()) {
        return false;
    }
    const size_t count = lacing == kNoLacing ? 1 : size_t{reader.U8()} + 1;
    std::optional<std::vector<uint64_t>> sizes;
    switch (lacing) {
        case kXiphLacing: sizes = ReadXiphSizes(reader, count - 1); break;
        case kEbmlLacing: sizes = ReadEbmlSizes(reader, count - 1); break;
        default: sizes.emplace(); break;
    }
    if (!sizes || !reader.Ok()) {
        return false;
    }
    // What the frames share. The last frame of Xiph and EBML lacing takes what the others leave.
    const uint64_t start = reader.Position();
    const uint64_t bytes = size - start;
    if ((lacing != kNoLacing && bytes < count) || (lacing == kFixedLacing && bytes % count != 0)) {
        return false;
    }
    if (lacing == kFixedLacing || lacing == kNoLacing) {
        sizes->assign(count - 1, bytes / count);
    }
    uint64_t stated = 0;
    for (const uint64_t frameSize : *sizes) {
        if (frameSize > bytes - stated || frameSize > UINT32_MAX) {
            return false;
        }
        stated += frameSize;
    }
    if (bytes - stated > UINT32_MAX) {
        return false;
    }
    sizes->push_back(bytes - stated);
    uint64_t at = start;
    for (const uint64_t frameSize : *sizes) {
        m_frames.push_back(
            {trackNumber, static_cast<uint32_t>(frameSize), offset + static_cast<int64_t>(at)});
        at += frameSize;
    }
    return true;
}

}  // namespace Korvane::Tessaro
