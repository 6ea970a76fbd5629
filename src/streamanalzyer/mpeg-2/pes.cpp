#include "streamanalzyer/mpeg-2/pes.h"

#include "base/bytereader.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kPriorityFlag = 0x08;
constexpr uint8_t kPtsFlag = 0x80;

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
    const bool hasPts = (reader.U8() & kPtsFlag) != 0;
    const CByteReader headerData = reader.Sub(reader.U8());
    header.headerSize = reader.Position();
    if (!reader.Ok() || !HasStartCodePrefix(header.code)) {
        return std::nullopt;
    }
    if (hasPts) {
        ReadPts(headerData, header);
    }
    return header;
}

}  // namespace Korvane::Tessaro
