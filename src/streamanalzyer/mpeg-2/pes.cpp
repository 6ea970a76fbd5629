#include "streamanalzyer/mpeg-2/pes.h"

#include <utility>

#include "base/bytereader.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kPriorityFlag = 0x08;
constexpr uint8_t kPtsFlag = 0x80;
constexpr uint8_t kDtsFlag = 0x40;
constexpr size_t kMaxPayloadSize = 64 * kKiB;

void ReadPts(CByteReader headerData, PesHeader& header)
{
    const uint32_t parts[] = {headerData.U8() & 0x0Fu, headerData.U16BE(), headerData.U16BE()};
    if (!headerData.Ok()) {
        return;
    }
    uint64_t pts = 0;
    uint64_t markedPts = 0;
    for (const uint32_t part : parts) {
        pts = pts << 15 | part >> 1;
        markedPts = markedPts << 15 | (part & 1 ? part >> 1 : 0);
    }
    header.pts = pts;
    header.markedPts = markedPts;
}

}  // namespace

std::optional<PesHeader> ReadPesHeader(ByteSpan bytes)
{
    CByteReader reader(bytes);
    PesHeader header;
    header.code = reader.U32BE();
    header.packetSize = kPacketPrefixSize + reader.U16BE();
    header.priority = (reader.U8() & kPriorityFlag) != 0;
    const uint8_t flags = reader.U8();
    header.dtsAnnounced = (flags & kDtsFlag) != 0;
    const CByteReader headerData = reader.Sub(reader.U8());
    header.headerSize = reader.Position();
    if (!reader.Ok() || !HasStartCodePrefix(header.code)) {
        return std::nullopt;
    }
    if ((flags & kPtsFlag) != 0) {
        ReadPts(headerData, header);
    }
    return header;
}

ByteSpan GetPesPayload(const PesHeader& header, ByteSpan bytes)
{
    const size_t end = header.packetSize >= header.headerSize ? header.packetSize : bytes.size();
    const ByteSpan payload = Slice(Slice(bytes, 0, end), header.headerSize);
    return payload.first(payload.size() <= kMaxPayloadSize ? payload.size() : 0);
}

std::optional<int32_t> GetPesPtsRate(const PesHeader& header, uint32_t& lastPts)
{
    const uint32_t previous = std::exchange(lastPts, GetPesPts(header).value_or(lastPts));
    if (previous == 0 || previous == lastPts) {
        return std::nullopt;
    }
    // A step back wraps to a huge one.
    return static_cast<int32_t>(kPtsTicksPerSecond / (lastPts - previous));
}

}  // namespace Korvane::Tessaro
