/*
 * Cuts RealMedia input into video and audio frames. CutFrames repeats one step at a time:
 * ReadChunk until the "DATA" chunk, then ParsePacket, or FindPacket after damage. Each step
 * returns how far to move on, or kWait, and m_nextOffset carries the place from call to call.
 * Video pieces gather in m_frame until a last piece sends them out, while an audio packet is a
 * frame by itself.
 */
#include "streamanalzyer/rm/rmstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kDataHeaderSize = 18;
constexpr size_t kPacketHeaderSize = 12;
constexpr uint16_t kLastPacketVersion = 1;
constexpr uint16_t kVideoStream = 0;
constexpr uint16_t kAudioStream = 1;
constexpr uint8_t kKeyFrameFlag = 0x02;

enum PieceType : uint32_t { kPiece, kWholeFrame, kLastPiece, kLastPieceWithoutNumber };

// 14 bits in one word, or 30 in two.
uint32_t ReadNumber(CByteReader& reader)
{
    // Bit 14 marks the short form: 0x4123 gives 0x123, while 0x0001 followed by 0x0000 gives
    // 65536.
    const uint16_t word = reader.U16BE();
    return Bits(word, 14, 1) == 1 ? Bits(word, 0, 14) : Bits(word, 0, 14) << 16 | reader.U16BE();
}

// Of a chunk in another version, only the header is passed over.
bool IsKnownVersion(uint32_t id, uint16_t version)
{
    return id == Rm::kContent || id == Rm::kIndex || version == (id == Rm::kFile ? 1 : 0);
}

}  // namespace

struct CRMStream::PacketHeader {
    explicit PacketHeader(CByteReader reader)
        : version(reader.U16BE()),
          length(reader.U16BE()),
          stream(reader.U16BE()),
          timeStamp(reader.S32BE()),
          flags(reader.Skip(1).U8())
    {
    }

    // The lower limit on the length also keeps a packet's step from being 0, which would read as
    // kWait, and lets ParsePacket cut the header off.
    bool IsSound() const { return version <= kLastPacketVersion && length >= kPacketHeaderSize; }

    // Members are initialised in the order of their declaration and share one reader, so this
    // order has to be that of the bytes.
    uint16_t version;
    uint16_t length;
    uint16_t stream;
    int32_t timeStamp;
    uint8_t flags;
};

void CRMStream::OnInputDropped(DropReason /*reason*/)
{
    // CutFrames raises the 0 to the first byte still held. The pieces gathered so far go, but the
    // stream descriptions stay.
    m_nextOffset = 0;
    m_frame.Truncate(0);
}

size_t CRMStream::CutFrames(CLogicData& data)
{
    m_nextOffset = std::max(m_nextOffset, data.OffsetOf(0));
    for (;;) {
        // The next chunk may begin beyond the buffer. With 300 bytes held and a chunk of 1000 to
        // pass, the position stops at the end of the input, the step waits, and m_nextOffset keeps
        // the true place.
        const size_t position = data.ClampedPositionOf(m_nextOffset);
        const Step step = !m_headersDone ? ReadChunk(data, position)
                          : m_inStep     ? ParsePacket(data, position)
                                         : FindPacket(data, position);
        if (step == kWait) {
            return position;
        }
        m_nextOffset += static_cast<int64_t>(step);
    }
}

CRMStream::Step CRMStream::ReadChunk(CLogicData& data, size_t position)
{
    if (!data.IsValidRange(position, Rm::kChunkHeaderSize)) {
        return kWait;
    }
    const uint32_t id = *data.WordAt(position);
    if (!Rm::IsChunkId(id)) {
        // In front of the "DATA" chunk, this searches for the next chunk id byte by byte.
        return 1;
    }
    if (id == Rm::kData) {
        m_headersDone = true;
        return kDataHeaderSize;
    }
    CByteReader header = data.Reader(position, Rm::kChunkHeaderSize);
    const uint32_t size = header.Skip(sizeof(id)).U32BE();
    // A size below the header's is refused because a step of 0 would mean kWait and the loop would
    // stay here.
    if (!IsKnownVersion(id, header.U16BE()) || size < Rm::kChunkHeaderSize || size > kMaxFrameSize) {
        return Rm::kChunkHeaderSize;
    }
    // Frames point at the descriptions, which therefore stand once the packets have begun.
    if (id == Rm::kStream && !m_headersDone) {
        if (!data.Await(position, size)) {
            return kWait;
        }
        m_streams.Read(data.GetData(position, size));
    }
    // Chunks other than a stream description are passed by their size alone, even when their bytes
    // have not all arrived.
    return size;
}

CRMStream::Step CRMStream::ParsePacket(CLogicData& data, size_t position)
{
    if (!data.IsValidRange(position, kPacketHeaderSize)) {
        return kWait;
    }
    const PacketHeader header(data.Reader(position, kPacketHeaderSize));
    if (!header.IsSound()) {
        // A chunk id cannot pass for a sound packet: "DA" read as a version is 0x4441, far above
        // 1. So index chunks and further headers among the packets are recognised here.
        if (Rm::IsChunkId(*data.WordAt(position))) {
            return ReadChunk(data, position);
        }
        m_inStep = false;
        m_frame.Truncate(0);
        // An unsound header of version 0 has a length below 12 and is passed whole; with another
        // version the search goes on at the next byte.
        return header.version == 0 ? kPacketHeaderSize : 1;
    }
    if (!data.Await(position, header.length)) {
        return kWait;
    }
    const ByteSpan payload = data.GetData(position, header.length).subspan(kPacketHeaderSize);
    // Packets of version 1 and of other streams are stepped over without a frame.
    if (header.version == 0 && header.stream == kVideoStream) {
        ParseVideo(header, CByteReader(payload));
    } else if (header.version == 0 && header.stream == kAudioStream) {
        ParseAudio(header, payload);
    }
    return header.length;
}

// Packets have no sync word. One of the two streams is believed when another header follows it.
CRMStream::Step CRMStream::FindPacket(CLogicData& data, size_t position)
{
    if (!data.IsValidRange(position, kPacketHeaderSize)) {
        return kWait;
    }
    const PacketHeader header(data.Reader(position, kPacketHeaderSize));
    // Stricter than ParsePacket, as bytes at an arbitrary place may look like a header.
    if (!header.IsSound() || header.version != 0 || header.stream > kAudioStream) {
        return 1;
    }
    const size_t next = position + header.length;
    if (!data.Await(next, kPacketHeaderSize)) {
        return kWait;
    }
    // With a length of 100, the bytes 100 further on must be a sound header or a chunk id.
    // Otherwise the candidate is dropped and the search moves on by one byte.
    m_inStep =
        PacketHeader(data.Reader(next, kPacketHeaderSize)).IsSound() || Rm::IsChunkId(*data.WordAt(next));
    return m_inStep ? ParsePacket(data, position) : 1;
}

void CRMStream::ParseVideo(const PacketHeader& header, CByteReader payload)
{
    const uint32_t type = Bits(payload.U8(), 6, 2);
    if (type != kLastPieceWithoutNumber) {
        payload.Skip(1);
    }
    uint32_t frameLength = 0;
    if (type == kWholeFrame) {
        // A whole frame in one packet. Pieces of another frame in front of it make it bad.
        frameLength = m_frame.IsEmpty() ? static_cast<uint32_t>(payload.Remaining()) : 0;
    } else {
        frameLength = ReadNumber(payload);
        ReadNumber(payload);  // the offset
        payload.Skip(1);
    }
    // Assemble comes first so that a middle piece is taken in too before the method returns.
    if (!Assemble(m_frame, payload.Rest()) || type == kPiece) {
        return;
    }

    TZ_FRAME_INFO frame{};
    // The length stated with the last piece has to match what was gathered. Of 3000 bytes sent as
    // 1400, 1400 and 200, losing one of the large pieces leaves 1600, and the frame is bad.
    frame.valid = payload.Ok() && frameLength == m_frame.GetSize() ? TZ_STATUS_OK : TZ_STATUS_BAD_FRAME;
    SetBytes(frame, m_frame.Take());
    frame.frameType = TZ_FRAME_VIDEO;
    // The flags and the time are those of the packet that completes the frame.
    frame.frameSubType = header.flags & kKeyFrameFlag ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    frame.streamType = TZ_STREAM_RM;
    frame.encodeType = m_streams.video.codec;
    frame.width = m_streams.video.width;
    frame.height = m_streams.video.height;
    frame.frameRate = m_streams.video.frameRate;
    frame.timeStamp = header.timeStamp;
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    m_frameHelper.FillFrameInfo(frame);
    Emit(frame);
}

void CRMStream::ParseAudio(const PacketHeader& header, ByteSpan payload)
{
    const RmAudioStream& audio = m_streams.audio;
    TZ_FRAME_INFO frame{};
    SetBytes(frame, payload);
    frame.frameType = TZ_FRAME_AUDIO;
    frame.streamType = TZ_STREAM_RM;
    frame.encodeType = audio.codec;
    frame.samplesPerSec = audio.samplesPerSec;
    frame.bitsPerSample = audio.bitsPerSample;
    frame.channels = audio.channels;
    // Points into m_streams, so the vector must not change while frames refer to it.
    frame.codecExtraData = audio.codecData.empty() ? nullptr : audio.codecData.data();
    frame.codecExtraLen = static_cast<uint32_t>(audio.codecData.size());
    frame.timeStamp = header.timeStamp;
    frame.frameSeq = m_frameHelper.NextAudioSeq();
    Emit(frame);
}

}  // namespace Korvane::Tessaro
