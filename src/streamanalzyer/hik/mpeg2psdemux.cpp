#include "streamanalzyer/hik/mpeg2psdemux.h"

#include <utility>

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kMpeg2PackMarker = 1;
constexpr size_t kMaxMapSize = kPacketPrefixSize + 1024;
constexpr size_t kPesFixedSize = 9;
constexpr uint8_t kNoStartFlag = 0x02;
constexpr uint8_t kNoEndFlag = 0x01;
constexpr uint32_t kHalfTicksPerMillisecond = kPtsTicksPerMillisecond / 2;
constexpr int32_t kUnnumbered = -1;

bool CarriesFrames(uint32_t code)
{
    return code == kFirstVideoStreamCode || code == kFirstAudioStreamCode || code == kPrivateStream1Code ||
           code == kPrivateStream2Code;
}

}  // namespace

Result CMPEG2PSDemux::InputData(CLogicData& data, size_t& position, IFrameCallBack& owner)
{
    m_owner = &owner;
    m_result = TZ_SUCCESS;
    position = Demux(data, position);
    return m_result;
}

// Every frame stands alone: a unit that its end cuts off is lost, and does not eat into the next frame.
std::optional<TZ_FRAME_INFO> CMPEG2PSDemux::InputFrame(ByteSpan bytes)
{
    AbandonUnit();
    m_frame.Truncate(0);
    m_seekingPack = false;

    CLogicData data;
    data.SetData(bytes);
    Demux(data, 0);
    AbandonUnit();
    m_lastBody = m_frame.IsEmpty() ? ByteSpan() : m_frame.Take();
    return FillFrameInfo(m_current, m_lastBody);
}

void CMPEG2PSDemux::OnInputDropped()
{
    AbandonUnit();
    m_stepLost = true;
    m_frameLost = m_frameLost || !m_pending;
}

size_t CMPEG2PSDemux::Demux(CLogicData& data, size_t position)
{
    for (;;) {
        position = PassUnitBytes(data, position);
        if (m_unitBytesLeft != 0) {
            return position;
        }
        if (m_packet) {
            FinishPacket(*std::exchange(m_packet, std::nullopt));
        }
        if (m_seekingPack) {
            const size_t pack = data.FindWord(position, kPackStartCode);
            if (pack == kNotFound) {
                return data.SearchedUpTo(position);
            }
            position = pack;
            m_seekingPack = false;
        }
        const auto next = ParseUnit(data, position);
        if (!next) {
            return position;
        }
        position = *next;
    }
}

std::optional<size_t> CMPEG2PSDemux::ParseUnit(CLogicData& data, size_t position)
{
    const auto code = data.WordAt(position);
    if (!code) {
        return std::nullopt;
    }
    if (!HasStartCodePrefix(*code)) {
        return LoseStep(position);
    }
    if (code == kPackStartCode) {
        return ParsePackHeader(data, position);
    }
    if (code == kProgramEndCode) {
        return position + sizeof(kProgramEndCode);
    }
    if (!data.Await(position, kPacketPrefixSize)) {
        return std::nullopt;
    }
    const size_t length = kPacketPrefixSize + Bits(*data.WordAt(position + 2), 0, 16);
    if (code == kProgramStreamMapCode) {
        return ParsePSM(data, position, length);
    }
    if (m_mapSeen && CarriesFrames(*code)) {
        return ParsePES(data, position, length);
    }
    m_unitBytesLeft = length;
    return position;
}

std::optional<size_t> CMPEG2PSDemux::ParsePackHeader(CLogicData& data, size_t position)
{
    if (!data.Await(position, kPackHeaderSize)) {
        return std::nullopt;
    }
    if (Bits(data.ByteAt(position + 4), 6, 2) != kMpeg2PackMarker) {
        return RejectUnit(position);
    }
    m_current.kind = m_pictureKind = Kind::kP;
    m_unitBytesLeft = Bits(data.ByteAt(position + kPackHeaderSize - 1), 0, 3);
    return position + kPackHeaderSize;
}

std::optional<size_t> CMPEG2PSDemux::ParsePSM(CLogicData& data, size_t position, size_t length)
{
    if (length > kMaxMapSize) {
        return RejectUnit(position);
    }
    if (!data.Await(position, length)) {
        return std::nullopt;
    }
    const auto map = ReadHikPsMap(data.GetData(position, length), m_current.map);
    if (!map) {
        return RejectUnit(position);
    }
    m_current.map = *map;
    m_current.kind = m_pictureKind = Kind::kI;
    m_mapSeen = true;
    return position + length;
}

// Reads the header alone. The packet takes effect when all of its payload has come.
std::optional<size_t> CMPEG2PSDemux::ParsePES(CLogicData& data, size_t position, size_t length)
{
    if (!data.Await(position, std::min(kPesFixedSize, length))) {
        return std::nullopt;
    }
    const size_t headerSize = kPesFixedSize + data.ByteAt(position + kPesFixedSize - 1);
    if (headerSize > length) {
        return RejectUnit(position);
    }
    if (!data.Await(position, headerSize)) {
        return std::nullopt;
    }
    const ByteSpan header = data.GetData(position, headerSize);
    m_packet = {*ReadPesHeader(header), !(header.back() & kNoStartFlag), !(header.back() & kNoEndFlag)};
    m_unitBytesLeft = length - headerSize;
    return position + headerSize;
}

size_t CMPEG2PSDemux::LoseStep(size_t position)
{
    m_seekingPack = true;
    m_stepLost = true;
    return position + 1;
}

size_t CMPEG2PSDemux::RejectUnit(size_t position)
{
    m_frame.Truncate(0);
    m_pending.reset();
    return LoseStep(position);
}

size_t CMPEG2PSDemux::PassUnitBytes(const CLogicData& data, size_t position)
{
    for (ByteSpan run; !(run = Slice(data.RunAt(position), 0, m_unitBytesLeft)).empty();) {
        if (m_packet) {
            m_frame.Append(run);
            m_packetBytes += run.size();
        }
        m_unitBytesLeft -= run.size();
        position += run.size();
    }
    return position;
}

void CMPEG2PSDemux::AbandonUnit()
{
    m_frame.Truncate(m_frame.GetSize() - std::exchange(m_packetBytes, 0));
    m_packet.reset();
    m_unitBytesLeft = 0;
}

void CMPEG2PSDemux::FinishPacket(const Packet& packet)
{
    const size_t earlierBytes = m_frame.GetSize() - std::exchange(m_packetBytes, 0);
    DescribePacket(packet.header);
    if (m_owner && packet.startsFrame) {
        OnFrameStart(earlierBytes);
    }
    m_stepLost = false;
    if (m_owner && m_frame.GetSize() > kMaxFrameSize) {
        m_frameLost = true;
        m_result = TZ_ERR_BUFFER_OVERFLOW;
    }
    if (m_frameLost) {
        m_frame.Truncate(0);
    }
    if (packet.endsFrame) {
        OnFrameEnd();
    }
}

void CMPEG2PSDemux::DescribePacket(const PesHeader& header)
{
    if (header.code == kFirstVideoStreamCode) {
        m_current.kind = header.priority ? m_pictureKind : Kind::kB;
    } else if (header.code == kFirstAudioStreamCode) {
        m_current.kind = Kind::kAudio;
    } else if (m_owner) {
        m_current.kind = Kind::kData;
    }
    if (header.pts) {
        m_current.halfPts = static_cast<uint32_t>(*header.pts / 2);
    }
}

void CMPEG2PSDemux::OnFrameStart(size_t earlierBytes)
{
    if (m_pending) {
        if (m_pending->kind != m_current.kind || m_pending->halfPts != m_current.halfPts) {
            EmitFrame(*m_pending, earlierBytes);
        }
        m_pending.reset();
    } else if (m_stepLost || m_frameLost) {
        // The end of the frame before was lost; its beginning must not become part of this one.
        m_frame.Take(earlierBytes);
        m_frameLost = false;
    }
}

// A map sets the clock, and the P frames behind it run it on.
void CMPEG2PSDemux::OnFrameEnd()
{
    const Kind kind = m_current.kind;
    if (kind == Kind::kP) {
        const bool wrapped = m_current.halfPts < m_lastHalfPts;
        const uint32_t step = m_current.halfPts - m_lastHalfPts + (wrapped ? 1 : 0);
        AdvanceClock(m_current.map.clock, step / kHalfTicksPerMillisecond);
    }
    if (kind == Kind::kP || kind == Kind::kI) {
        m_lastHalfPts = m_current.halfPts;
    }
    if (!m_owner) {
        return;
    }
    if (kind != Kind::kAudio && kind != Kind::kData && m_current.map.videoCodec == TZ_VIDEO_H264) {
        m_pending = m_current;
    } else {
        m_pending.reset();
        EmitFrame(m_current, m_frame.GetSize());
    }
}

void CMPEG2PSDemux::EmitFrame(const Description& description, size_t size)
{
    const auto frame = FillFrameInfo(description, m_frame.Take(size));
    if (!std::exchange(m_frameLost, false) && frame) {
        m_owner->OnFrame(*frame);
    }
}

std::optional<TZ_FRAME_INFO> CMPEG2PSDemux::FillFrameInfo(const Description& description, ByteSpan bytes)
{
    if (!AdmitKind(description)) {
        return std::nullopt;
    }
    const HikPsMap& map = description.map;
    TZ_FRAME_INFO frame{};
    SetBytes(frame, bytes);
    SetDate(frame, map.clock);
    frame.streamType = TZ_STREAM_HIK_PS;
    frame.frameSeq = kUnnumbered;
    frame.timeStamp = static_cast<int32_t>(description.halfPts / kHalfTicksPerMillisecond);
    frame.width = map.width;
    frame.height = map.height;
    frame.frameRate = map.frameRate;
    frame.deinterlace = map.interlaced ? 0 : TZ_DEINTERLACE_DEFAULT;
    frame.hikPsByte = map.bFrameCount;

    const auto setVideo = [&](int32_t subType) {
        frame.frameType = TZ_FRAME_VIDEO;
        frame.frameSubType = subType;
        frame.encodeType = map.videoCodec;
    };
    switch (description.kind) {
        case Kind::kI: setVideo(TZ_SUBTYPE_I); break;
        case Kind::kP: setVideo(TZ_SUBTYPE_P); break;
        case Kind::kB: setVideo(TZ_SUBTYPE_B); break;
        case Kind::kAudio: DescribeAudio(map, frame); break;
        case Kind::kData: frame.frameType = TZ_FRAME_DATA; break;
    }
    return frame;
}

// B frames count only behind a P frame, and no more of them than the map announces. Audio and data that come
// between the pictures do not interrupt the count.
bool CMPEG2PSDemux::AdmitKind(const Description& description)
{
    switch (description.kind) {
        case Kind::kI: m_bFramesLeft = 0; return true;
        case Kind::kP: m_bFramesLeft = description.map.bFrameCount; return true;
        case Kind::kB:
            if (m_bFramesLeft == 0) {
                return false;
            }
            --m_bFramesLeft;
            return true;
        case Kind::kAudio:
        case Kind::kData: return true;
    }
    return true;
}

void CMPEG2PSDemux::DescribeAudio(const HikPsMap& map, TZ_FRAME_INFO& frame) const
{
    const HikAudioFormat format = m_audio.value_or(
        HikAudioFormat{1, map.sampleRate != 0 ? map.bitRate / map.sampleRate : 0, map.sampleRate});
    frame.frameType = TZ_FRAME_AUDIO;
    frame.encodeType = map.audioCodec;
    frame.channels = format.channels;
    frame.bitsPerSample = format.bitsPerSample;
    frame.samplesPerSec = format.samplesPerSec;
    frame.audioExtRate = map.bitRate;
}

}  // namespace Korvane::Tessaro
