// The Data Object of an ASF file follows the Header Object: a 50-byte header (GUID, size, file ID, u64 number
// of packets at 40), then packets that are all of the size the File Properties state. A packet:
//
//     error correction     optional: a flags byte (bit 7 present, bits 5-6 length type, bits 0-3 length)
//                          and, for length type 0, that many bytes
//     parsing information  length type flags, property flags, then packet length, sequence and padding
//                          length, each 0, 1, 2 or 4 bytes wide by its type, send time u32, duration u16
//     payloads             one, or a flags byte (bits 0-5 count, bits 6-7 length type) and several, each
//                          with its length; each begins with a stream number byte (bit 7 key frame), media
//                          object number, offset into it and replicated data length by their types, then
//                          the replicated data: u32 media object size, u32 presentation time in ms, ...
//     padding              padding length bytes
#pragma once

#include <vector>

#include "base/bytereader.h"
#include "base/frameinfo.h"
#include "fileanalzyer/io/filereader.h"

namespace Korvane::Tessaro {

inline constexpr size_t kAsfDataObjectHeaderSize = 50;

struct ASF_PAYLOAD_INFO {
    int64_t nPayloadPos = 0;  // in the file
    uint32_t nPresentationTime = 0;
    uint32_t nMediaObjectNumber = 0;
    uint32_t nOffsetIntoMediaObject = 0;
    uint32_t nReplicatedDataLen = 0;
    uint32_t nPayloadLen = 0;
    uint32_t nStreamNumber = 0;
    uint32_t nKeyFrame = 0;
    uint32_t nMediaObjectSize = 0;  // from the replicated data
};

class IASFDataObjectListener {
public:
    virtual ~IASFDataObjectListener() = default;

    // In file order. The bytes last for the call.
    virtual void OnPayload(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes) = 0;

    // After the payloads of each packet, with the offset where it ends. False ends the walk.
    virtual bool OnPacketEnd(int64_t end) = 0;
};

// The payloads of one packet, which all lie inside it. A compressed payload ends the packet's list, and a
// payload that claims more than the packet holds is no payload; the packet after it is found all the same.
void ParseDataPacket(ByteSpan packet, int64_t offset, std::vector<ASF_PAYLOAD_INFO>& payloads);

class CASFDataObjectParser {
public:
    void SetListener(IASFDataObjectListener& listener) { m_listener = &listener; }

    // Walks the packets of the Data Object at `offset`. TZ_ERR_FILE_FORMAT when there is none, or when the
    // packet size or the object's size has no room for a packet; TZ_ERR_FILE_READ when the file ends before
    // the packets it announces.
    Result ParseDataPackets(CFileReader& reader, int64_t offset, uint32_t packetSize);

private:
    IASFDataObjectListener* m_listener = nullptr;
    std::vector<ASF_PAYLOAD_INFO> m_payloads;
};

}  // namespace Korvane::Tessaro
