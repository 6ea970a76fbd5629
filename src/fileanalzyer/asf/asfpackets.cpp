#include "fileanalzyer/asf/asfpackets.h"

#include <algorithm>

#include "fileanalzyer/asf/asfheader.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr size_t kObjectSizeOffset = 16;
constexpr size_t kTotalPacketsOffset = 40;
constexpr uint32_t kCompressedPayload = 1;
constexpr uint8_t kKeyFrameBit = 0x80;
constexpr uint8_t kStreamNumberMask = 0x7F;

// The fewest bytes that hold a packet: the parsing information without its optional fields (the two flag
// bytes, send time and duration) and the stream number of one payload.
constexpr uint32_t kMinPacketSize = 2 + sizeof(uint32_t) + sizeof(uint16_t) + 1;

// The objects that may follow the Data Object: Simple Index, Index, Media Object Index and Timecode Index.
constexpr AsfGuid kIndexObjects[] = {
    {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11, 0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB},
    {0xD3, 0x29, 0xE2, 0xD6, 0xDA, 0x35, 0xD1, 0x11, 0x90, 0x34, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xBE},
    {0xF8, 0x03, 0xB1, 0xFE, 0xAD, 0x12, 0x64, 0x4C, 0x84, 0x0F, 0x2A, 0x1D, 0x2F, 0x7A, 0xD4, 0x8C},
    {0xD0, 0x3F, 0xB7, 0x3C, 0x4A, 0x0C, 0x03, 0x48, 0x95, 0x3D, 0xED, 0xF7, 0xB6, 0x22, 0x8F, 0x0C}};

struct PayloadParsingInfo {
    uint32_t paddingLength = 0;
    bool multiplePayloads = false;
    uint8_t propertyFlags = 0;
};

// A field of 0, 1, 2 or 4 bytes, by the two bits of its length type.
uint32_t ReadByLengthType(CByteReader& reader, uint32_t lengthType)
{
    switch (lengthType & 3) {
        case 1: return reader.U8();
        case 2: return reader.U16LE();
        case 3: return reader.U32LE();
        default: return 0;
    }
}

void ReadErrorCorrection(CByteReader& packet)
{
    const uint8_t flags = packet.Rest().empty() ? 0 : packet.Rest()[0];
    if ((flags & kErrorCorrectionPresent) == 0) {
        return;  // the byte begins the parsing information
    }
    packet.Skip(1);
    if (Bits(flags, 5, 2) == 0) {
        packet.Skip(Bits(flags, 0, 4));
    }
}

PayloadParsingInfo ReadPayloadParsingInfo(CByteReader& packet)
{
    const uint8_t lengthTypes = packet.U8();
    PayloadParsingInfo info;
    info.propertyFlags = packet.U8();
    info.multiplePayloads = (lengthTypes & 1) != 0;
    ReadByLengthType(packet, Bits(lengthTypes, 5, 2));  // packet length, which the fixed size makes moot
    ReadByLengthType(packet, Bits(lengthTypes, 1, 2));  // sequence
    info.paddingLength = ReadByLengthType(packet, Bits(lengthTypes, 3, 2));
    packet.Skip(sizeof(uint32_t) + sizeof(uint16_t));  // send time and duration
    return info;
}

// Up to its replicated data. False for a compressed payload.
bool ReadPayloadHeader(CByteReader& packet, uint8_t propertyFlags, ASF_PAYLOAD_INFO& payload)
{
    const uint8_t streamNumber = packet.U8();
    payload.nStreamNumber = streamNumber & kStreamNumberMask;
    payload.nKeyFrame = (streamNumber & kKeyFrameBit) != 0 ? 1 : 0;
    payload.nMediaObjectNumber = ReadByLengthType(packet, Bits(propertyFlags, 4, 2));
    payload.nOffsetIntoMediaObject = ReadByLengthType(packet, Bits(propertyFlags, 2, 2));
    payload.nReplicatedDataLen = ReadByLengthType(packet, Bits(propertyFlags, 0, 2));
    if (payload.nReplicatedDataLen == kCompressedPayload) {
        return false;
    }
    // The media object's size, then its time. Shorter replicated data tells neither.
    CByteReader replicated = packet.Sub(payload.nReplicatedDataLen);
    payload.nMediaObjectSize = replicated.U32LE();
    payload.nPresentationTime = replicated.U32LE();
    return packet.Ok();
}

struct CSinglePayloadParser {
    static void Parse(CByteReader& packet, const PayloadParsingInfo& info, int64_t offset,
                      std::vector<ASF_PAYLOAD_INFO>& payloads)
    {
        ASF_PAYLOAD_INFO payload;
        if (!ReadPayloadHeader(packet, info.propertyFlags, payload) ||
            info.paddingLength > packet.Remaining()) {
            return;
        }
        payload.nPayloadPos = offset + static_cast<int64_t>(packet.Position());
        payload.nPayloadLen = static_cast<uint32_t>(packet.Remaining() - info.paddingLength);
        payloads.push_back(payload);
    }
};

struct CMultiPayloadParser {
    static void Parse(CByteReader& packet, const PayloadParsingInfo& info, int64_t offset,
                      std::vector<ASF_PAYLOAD_INFO>& payloads)
    {
        const uint8_t flags = packet.U8();
        const uint32_t count = Bits(flags, 0, 6);
        for (uint32_t i = 0; i < count; ++i) {
            ASF_PAYLOAD_INFO payload;
            if (!ReadPayloadHeader(packet, info.propertyFlags, payload)) {
                return;
            }
            payload.nPayloadLen = ReadByLengthType(packet, Bits(flags, 6, 2));
            payload.nPayloadPos = offset + static_cast<int64_t>(packet.Position());
            if (!packet.Ok() || packet.Bytes(payload.nPayloadLen).size() != payload.nPayloadLen) {
                return;
            }
            payloads.push_back(payload);
        }
    }
};

// A writer that streams cannot go back to count the packets and leaves the count 0, and the size of the
// Data Object 0 or its header's: the packets then run to the end of the file, or to an index behind them. A
// larger size is the object's own, and every packet begins inside it.
struct UncountedPackets {
    uint64_t bytes = 0;
    bool unsized = false;
};

UncountedPackets FindUncountedPackets(uint64_t objectSize, int64_t first, int64_t fileLength)
{
    if (objectSize > kAsfDataObjectHeaderSize) {
        return {objectSize - kAsfDataObjectHeaderSize, false};
    }
    return {fileLength > first ? static_cast<uint64_t>(fileLength - first) : 0, true};
}

bool IsIndexObject(ByteSpan bytes)
{
    return std::ranges::any_of(kIndexObjects,
                               [bytes](const AsfGuid& guid) { return StartsWith(bytes, guid); });
}

}  // namespace

void ParseDataPacket(ByteSpan packet, int64_t offset, std::vector<ASF_PAYLOAD_INFO>& payloads)
{
    CByteReader reader(packet);
    ReadErrorCorrection(reader);
    const PayloadParsingInfo info = ReadPayloadParsingInfo(reader);
    if (!reader.Ok()) {
        return;
    }
    if (info.multiplePayloads) {
        CMultiPayloadParser::Parse(reader, info, offset, payloads);
    } else {
        CSinglePayloadParser::Parse(reader, info, offset, payloads);
    }
}

Result CASFDataObjectParser::ParseDataPackets(CFileReader& reader, int64_t offset, uint32_t packetSize)
{
    const ByteSpan header = reader.View(offset, kAsfDataObjectHeaderSize);
    if (header.size() < kAsfDataObjectHeaderSize || !StartsWith(header, kAsfDataObject)) {
        return TZ_ERR_FILE_FORMAT;
    }
    // Each packet starts at its own place, whatever the one before it held.
    int64_t position = offset + static_cast<int64_t>(kAsfDataObjectHeaderSize);
    uint64_t packetCount = CByteReader(header).At(kTotalPacketsOffset).U64LE();
    bool toIndexOrEnd = false;
    if (packetCount == 0) {
        const auto [bytes, unsized] = FindUncountedPackets(CByteReader(header).At(kObjectSizeOffset).U64LE(),
                                                           position, reader.Length());
        if (bytes == 0) {
            return TZ_SUCCESS;
        }
        // A size that leaves no room for a packet is a broken one, not one left unwritten.
        if (packetSize < kMinPacketSize || (!unsized && bytes < packetSize)) {
            return TZ_ERR_FILE_FORMAT;
        }
        // A packet that the end cuts still counts, so that the walk says the file is short.
        packetCount = bytes / packetSize + (bytes % packetSize != 0 ? 1 : 0);
        toIndexOrEnd = unsized;
    } else if (packetSize < kMinPacketSize) {
        return TZ_ERR_FILE_FORMAT;
    }
    for (uint64_t n = 0; n < packetCount; ++n, position += packetSize) {
        if (toIndexOrEnd && IsIndexObject(reader.View(position, sizeof(AsfGuid)))) {
            break;
        }
        const ByteSpan packet = reader.View(position, packetSize);
        if (packet.size() < packetSize) {
            return TZ_ERR_FILE_READ;
        }
        m_payloads.clear();
        ParseDataPacket(packet, position, m_payloads);
        for (const ASF_PAYLOAD_INFO& payload : m_payloads) {
            m_listener->OnPayload(payload, packet.subspan(static_cast<size_t>(payload.nPayloadPos - position),
                                                          payload.nPayloadLen));
        }
        if (!m_listener->OnPacketEnd(position + packetSize)) {
            break;
        }
    }
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
