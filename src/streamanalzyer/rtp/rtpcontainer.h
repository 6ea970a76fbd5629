// Gathering the payloads of RTP packets (RFC 3550) into frames. A packet, big-endian:
//
//      0  version (2 bits) padding (1) extension (1) CSRC count (4)      4  u32 time stamp
//      1  marker (1 bit) payload type (7)                                8  u32 SSRC
//      2  u16 sequence number                                           12  u32 for each CSRC
//
//     then [u16, u16 n, n u32 of extension], the payload, [padding, whose last byte is its length]
#pragma once

#include <optional>

#include "base/dynamicbuffer.h"
#include "base/frameinfo.h"

namespace Korvane::Tessaro {

struct RtpPacket {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timeStamp = 0;
    ByteSpan payload;  // empty when the headers and the padding leave none
};

// Nothing unless the bytes begin with a fixed header of version 2.
std::optional<RtpPacket> ReadRtpPacket(ByteSpan bytes);

// What the packets do not tell, and the host does.
struct RtpSettings {
    int32_t audioSampleRate = 0;
    int32_t audioChannels = 0;
    int32_t channelCount = 0;
    int32_t channelId = 0;
    int32_t discard = 0;  // 1 drops the frames in which packets are missing
};

// Joins payloads up to a marker. A subclass knows one kind of payload.
class CRTPMediaContainer {
public:
    // Frames are gathered in `buffer`, so that those handed out outlive the container.
    explicit CRTPMediaContainer(CDynamicBuffer& buffer) : m_buffer(buffer) {}
    virtual ~CRTPMediaContainer() = default;

    // A packet without a payload discards what was gathered. False when the frame grew too large.
    bool InputData(const RtpPacket& packet);

    // The frame that the packet just put in completes, if any.
    std::optional<TZ_FRAME_INFO> OutputFrame(const RtpPacket& packet);

    // Discards what was gathered.
    virtual void ResetBuffer()
    {
        m_buffer.Truncate(0);
        m_damaged = false;
    }

    RtpSettings settings;

protected:
    virtual void AddPayload(ByteSpan payload) { m_buffer.Append(payload); }
    virtual bool EndsFrame(const RtpPacket& packet) const { return packet.marker; }

    // False leaves what was gathered in front of the packets to come.
    virtual bool HoldsFrame() { return !m_buffer.IsEmpty(); }

    // Whether frames are numbered, and subject to `discard`.
    virtual bool IsSequenced() const { return true; }

    // The record already has its bytes. `ticks` is the RTP time since the first frame.
    virtual void Describe(TZ_FRAME_INFO& frame, uint32_t ticks) = 0;

    CDynamicBuffer& Buffer() { return m_buffer; }

    // The frame being gathered lacks a piece that the payloads themselves show to be missing. It ends at its
    // marker all the same, and goes out as a bad frame, or not at all when `discard` is set.
    void MarkDamaged() { m_damaged = true; }

private:
    CDynamicBuffer& m_buffer;
    std::optional<uint16_t> m_lastSequence;
    std::optional<uint32_t> m_firstTimeStamp;
    uint32_t m_frameCount = 0;
    bool m_gap = false;
    bool m_damaged = false;
    bool m_overflowed = false;
};

// Never null: an encode type without a container of its own gives data frames.
std::unique_ptr<CRTPMediaContainer> CreateRtpContainer(int32_t encodeType, CDynamicBuffer& buffer);

}  // namespace Korvane::Tessaro
