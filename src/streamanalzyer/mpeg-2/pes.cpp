#include "streamanalzyer/mpeg-2/pes.h"

#include <tuple>
#include <utility>

#include "base/bytereader.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kPriorityFlag = 0x08;
constexpr uint8_t kPtsFlag = 0x80;
constexpr uint8_t kDtsFlag = 0x40;
constexpr size_t kMaxPayloadSize = 64 * kKiB;

// The first byte after the length of an MPEG-2 header has its top two bits 10; the MPEG-1 form of a packet
// (ISO/IEC 11172-1, 2.4.3.3) never begins so.
constexpr uint8_t kMpeg2FormMask = 0xC0;
constexpr uint8_t kMpeg2Form = 0x80;

// The MPEG-1 header fields after the length, each announced by its leading bits.
constexpr uint8_t kStuffingByte = 0xFF;
constexpr size_t kMaxStuffingBytes = 16;
constexpr uint8_t kBufferSizeMask = 0xC0;
constexpr uint8_t kBufferSizeLead = 0x40;
constexpr size_t kBufferSizeSize = 2;
constexpr uint8_t kTimeStampMask = 0xF0;
constexpr uint8_t kPtsLead = 0x20;
constexpr uint8_t kPtsDtsLead = 0x30;
constexpr size_t kTimeStampSize = 5;

// A time stamp in five bytes: all 33 bits, and the same with the bits of each marker counted only when it is
// set. A marker stands for its own byte and the one after it:
//
//     0  0010 or 0011, bits 32..30, marker | 1  bits 29..22
//     2  bits 21..15, marker              | 3  bits 14..7
//     4  bits 6..0, marker
std::optional<std::pair<uint64_t, uint64_t>> ReadTimeStamp(CByteReader& bytes)
{
    constexpr unsigned kPartCount = 3;
    const uint32_t high = bytes.U16BE();
    const uint32_t middle = bytes.U16BE();
    const uint32_t low = bytes.U8();
    if (!bytes.Ok()) {
        return std::nullopt;
    }
    const std::array<uint64_t, kPartCount> parts = {
        uint64_t{Bits(high, 9, 3)} << 30 | Bits(high, 0, 8) << 22,
        uint64_t{Bits(middle, 9, 7)} << 15 | Bits(middle, 0, 8) << 7, Bits(low, 1, 7)};
    const std::array<bool, kPartCount> marked = {Bits(high, 8, 1) == 1, Bits(middle, 8, 1) == 1,
                                                 Bits(low, 0, 1) == 1};
    uint64_t stamp = 0;
    uint64_t markedStamp = 0;
    for (unsigned i = 0; i < kPartCount; ++i) {
        stamp |= parts[i];
        markedStamp |= marked[i] ? parts[i] : 0;
    }
    return std::pair(stamp, markedStamp);
}

// The PTS, and the DTS that follows it when the header announces one.
void ReadTimeStamps(CByteReader headerData, PesHeader& header)
{
    const auto pts = ReadTimeStamp(headerData);
    if (!pts) {
        return;
    }
    std::tie(header.pts, header.markedPts) = *pts;
    if (const auto dts = header.dtsAnnounced ? ReadTimeStamp(headerData) : std::nullopt) {
        header.markedDts = dts->second;
    }
}

std::optional<PesHeader> ReadMpeg1PesHeader(ByteSpan bytes)
{
    CByteReader reader(bytes);
    PesHeader header;
    header.code = reader.U32BE();
    header.packetSize = kPacketPrefixSize + reader.U16BE();
    for (size_t stuffing = 0; stuffing < kMaxStuffingBytes && reader.Ok(); ++stuffing) {
        if (CByteReader(reader.Rest()).U8() != kStuffingByte) {
            break;
        }
        reader.Skip(1);
    }
    if ((CByteReader(reader.Rest()).U8() & kBufferSizeMask) == kBufferSizeLead) {
        reader.Skip(kBufferSizeSize);
    }
    const uint8_t lead = CByteReader(reader.Rest()).U8() & kTimeStampMask;
    const bool ptsAnnounced = lead == kPtsLead || lead == kPtsDtsLead;
    header.dtsAnnounced = lead == kPtsDtsLead;
    // Without time stamps a single byte 0F stands in their place.
    const CByteReader times = reader.Sub(ptsAnnounced ? kTimeStampSize * (header.dtsAnnounced ? 2 : 1) : 1);
    header.headerSize = reader.Position();
    if (!reader.Ok() || !HasStartCodePrefix(header.code)) {
        return std::nullopt;
    }
    if (ptsAnnounced) {
        ReadTimeStamps(times, header);
    }
    return header;
}

}  // namespace

std::optional<PesHeader> ReadPackPesHeader(ByteSpan bytes)
{
    // Padding and private stream 2 carry no header fields in either form.
    const uint32_t code = CByteReader(bytes).U32BE();
    const bool mpeg1Form = bytes.size() > kPacketPrefixSize && code != kPaddingStreamCode &&
                           code != kPrivateStream2Code &&
                           (bytes[kPacketPrefixSize] & kMpeg2FormMask) != kMpeg2Form;
    return mpeg1Form ? ReadMpeg1PesHeader(bytes) : ReadPesHeader(bytes);
}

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
        ReadTimeStamps(headerData, header);
    }
    return header;
}

ByteSpan GetPesPayload(const PesHeader& header, ByteSpan bytes)
{
    const size_t end = header.packetSize >= header.headerSize ? header.packetSize : bytes.size();
    const ByteSpan payload = Slice(Slice(bytes, 0, end), header.headerSize);
    return payload.first(payload.size() <= kMaxPayloadSize ? payload.size() : 0);
}

std::optional<int32_t> GetPesRate(const PesHeader& header, uint32_t& lastTime)
{
    const uint32_t previous = std::exchange(lastTime, GetPesDecodeTime(header).value_or(lastTime));
    if (previous == 0 || previous == lastTime) {
        return std::nullopt;
    }
    // A step back wraps to a huge one.
    return static_cast<int32_t>(kPtsTicksPerSecond / (lastTime - previous));
}

}  // namespace Korvane::Tessaro
