/*
 * Splits RTP packets and joins their payloads into frames. For each packet, InputData comes first
 * and OutputFrame follows with the same packet: the first gathers bytes and notes gaps and
 * overflow, the second acts on those notes once the packet ends a frame. Subclasses decide what is
 * appended, what counts as a frame and how it is described.
 */
#include "streamanalzyer/rtp/rtpcontainer.h"

#include <utility>

#include "base/bytereader.h"

namespace Korvane::Tessaro {

std::optional<RtpPacket> ReadRtpPacket(ByteSpan bytes)
{
    constexpr uint32_t kVersion = 2;
    constexpr size_t kWordSize = 4;
    CByteReader reader(bytes);
    const uint8_t flags = reader.U8();
    const uint8_t type = reader.U8();
    RtpPacket packet = {.payloadType = static_cast<uint8_t>(Bits(type, 0, 7)),
                        .marker = Bits(type, 7, 1) == 1,
                        .sequence = reader.U16BE(),
                        .timeStamp = reader.U32BE()};
    if (!reader.Skip(kWordSize).Ok() || Bits(flags, 6, 2) != kVersion) {
        return std::nullopt;
    }
    reader.Skip(kWordSize * Bits(flags, 0, 4));
    if (Bits(flags, 4, 1) == 1) {
        // The inner Skip passes the first u16 and reads the count n; the outer one then passes n
        // words.
        reader.Skip(kWordSize * reader.Skip(2).U16BE());
    }
    const size_t padding = Bits(flags, 5, 1) == 1 ? bytes.back() : 0;
    // Padding larger than the rest leaves an empty payload, which InputData takes as a reset.
    packet.payload = reader.Bytes(reader.Remaining() - std::min(padding, reader.Remaining()));
    return packet;
}

bool CRTPMediaContainer::InputData(const RtpPacket& packet)
{
    if (packet.payload.empty()) {
        ResetBuffer();
        return true;
    }
    const auto last = std::exchange(m_lastSequence, packet.sequence);
    // The cast handles the wrap: 0 after 65535 gives 1, no gap.
    m_gap |= settings.discard != 0 && last && static_cast<uint16_t>(packet.sequence - *last) != 1;
    if (m_overflowed) {
        return true;
    }
    AddPayload(packet.payload);
    m_overflowed = m_buffer.GetSize() > kMaxFrameSize;
    if (m_overflowed) {
        ResetBuffer();
    }
    return !m_overflowed;
}

std::optional<TZ_FRAME_INFO> CRTPMediaContainer::OutputFrame(const RtpPacket& packet)
{
    // The overflow mark is cleared only by a packet that ends a frame, so the rest of an oversized
    // frame is ignored.
    if (!EndsFrame(packet) || std::exchange(m_overflowed, false) || !(HoldsFrame() || m_damaged)) {
        return std::nullopt;
    }
    m_firstTimeStamp = m_firstTimeStamp.value_or(packet.timeStamp);
    TZ_FRAME_INFO frame{};
    if (IsSequenced()) {
        // Counted before the discard, so a dropped frame leaves a hole in the numbers.
        frame.frameSeq = static_cast<int32_t>(++m_frameCount);
        if ((std::exchange(m_gap, false) || m_damaged) && settings.discard != 0) {
            ResetBuffer();
            return std::nullopt;
        }
    }
    frame.valid = m_damaged ? TZ_STATUS_BAD_FRAME : TZ_STATUS_OK;
    frame.streamType = TZ_STREAM_RTP;
    frame.maCurChannel = static_cast<uint8_t>(settings.channelId);
    SetBytes(frame, m_buffer.Take());
    Describe(frame, packet.timeStamp - *m_firstTimeStamp);
    // Only after Describe, which may still need the subclass state cleared here.
    ResetBuffer();
    return frame;
}

}  // namespace Korvane::Tessaro
