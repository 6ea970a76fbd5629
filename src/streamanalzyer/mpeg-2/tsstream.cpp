#include "streamanalzyer/mpeg-2/tsstream.h"

#include <utility>

#include "base/codetable.h"
#include "streamanalzyer/adts.h"
#include "streamanalzyer/mpeg-2/pes.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr uint16_t kUnitStartFlag = 0x4000;
// The PIDs below the first carry tables, which no map names; the null PID carries stuffing.
constexpr uint16_t kFirstStreamPid = 0x0010;
constexpr uint16_t kNullPid = 0x1FFF;
constexpr uint8_t kAdaptationFlag = 0x20;
constexpr uint8_t kPayloadFlag = 0x10;

// A packet counts once the header of the next is there and begins with the sync byte.
constexpr size_t kLookAhead = kTsPacketSize + kHeaderSize;

constexpr size_t kMaxPesHeaderSize = 9 + UINT8_MAX;
constexpr int32_t kAudioExtRate = 16000;

constexpr CodePair kVideoCodecs[] = {{kTypeMpeg2Video, TZ_VIDEO_MPEG2},
                                     {kTypeMpeg4Video, TZ_VIDEO_MPEG4},
                                     {kTypeH264, TZ_VIDEO_H264},
                                     {kTypeH265, TZ_VIDEO_H265}};

// Every private type counts as audio.
bool IsVideoOrAudio(uint8_t streamType)
{
    return FindCode(kVideoCodecs, streamType) || AudioCodecOfStreamType(streamType) ||
           streamType >= kFirstPrivateType;
}

ByteSpan GetPayload(std::span<const uint8_t, kTsPacketSize> packet)
{
    const uint8_t flags = packet[kHeaderSize - 1];
    const size_t adaptationSize = (flags & kAdaptationFlag) != 0 ? 1 + packet[kHeaderSize] : 0;
    return (flags & kPayloadFlag) != 0 ? Slice(packet, kHeaderSize + adaptationSize) : ByteSpan();
}

// The end of the data when there is none.
size_t FindSyncByte(const CLogicData& data, size_t from)
{
    while (from < data.Size() && data.ByteAt(from) != kTsSyncByte) {
        const ByteSpan run = data.RunAt(from);
        from += static_cast<size_t>(std::ranges::find(run, kTsSyncByte) - run.begin());
    }
    return from;
}

}  // namespace

void CTSStream::OnParseBegin()
{
    for (Unit& unit : m_units) {
        unit.payload.Recycle();
    }
}

void CTSStream::OnInputDropped(DropReason reason)
{
    m_early = {};
    m_earliest = 0;
    if (reason == DropReason::kFailed) {
        std::ranges::for_each(m_units, &Unit::Drop);
    }
}

size_t CTSStream::CutFrames(CLogicData& data)
{
    size_t position = 0;
    while (data.IsValidRange(position = FindSyncByte(data, position), kLookAhead)) {
        if (data.ByteAt(position + kTsPacketSize) != kTsSyncByte) {
            position += kHeaderSize;
        } else if (const ByteSpan run = data.RunAt(position); run.size() >= kTsPacketSize) {
            position += DemuxRun(run);
        } else {
            position += DemuxRun(data.GetData(position, kTsPacketSize));
        }
    }
    return position;
}

// The packet that the run begins with, and those behind it that the run confirms. Gives the bytes used.
size_t CTSStream::DemuxRun(ByteSpan run)
{
    ByteSpan rest = run;
    do {
        DemuxPacket(rest.first<kTsPacketSize>());
        rest = rest.subspan(kTsPacketSize);
    } while (rest.size() >= kLookAhead && rest[kTsPacketSize] == kTsSyncByte);
    return run.size() - rest.size();
}

inline void CTSStream::DemuxPacket(Packet packet)
{
    const ByteSpan payload = GetPayload(packet);
    if (payload.empty()) {
        return;
    }
    const uint16_t flagsAndPid = LoadU16BE(&packet[1]);
    const uint16_t pid = flagsAndPid & kPidMask;
    const bool unitStart = (flagsAndPid & kUnitStartFlag) != 0;
    if (!m_current || m_current->pid != pid) {
        m_current = nullptr;
        if (m_programTable.IsPsiPid(pid)) {
            return ParsePSI(pid, payload, unitStart);
        }
        if (!(m_current = SelectUnit(pid))) {
            return HoldEarly(pid, packet);
        }
    }
    if (unitStart) {
        CompleteUnit(*m_current, payload);
    }
    if (m_current->state == Unit::State::kPayload) {
        Gather(*m_current, payload);
    } else if (m_current->state == Unit::State::kHeader) {
        GatherHeader(*m_current, payload);
    }
}

// The packets held before the first map go where it says, as if they came now.
void CTSStream::ParsePSI(uint16_t pid, ByteSpan payload, bool unitStart)
{
    const bool hadMap = m_programTable.HasMap();
    m_programTable.ParsePSI(pid, payload, unitStart);
    if (hadMap || !m_programTable.HasMap()) {
        return;
    }
    auto early = std::exchange(m_early, {});
    std::rotate(early.begin(), early.begin() + static_cast<ptrdiff_t>(std::exchange(m_earliest, 0)),
                early.end());
    for (const auto& packet : early) {
        if (!m_programTable.IsPsiPid(LoadU16BE(&packet[1]) & kPidMask)) {
            DemuxPacket(packet);
        }
    }
    m_current = nullptr;
}

void CTSStream::HoldEarly(uint16_t pid, Packet packet)
{
    if (m_programTable.HasMap() || pid < kFirstStreamPid || pid == kNullPid) {
        return;
    }
    if (m_early.size() < kMaxEarlyPackets) {
        if (m_early.size() == m_early.capacity()) {
            m_early.reserve(std::min(2 * m_early.size() + 1, kMaxEarlyPackets));
        }
        std::ranges::copy(packet, m_early.emplace_back().begin());
    } else {
        std::ranges::copy(packet, m_early[m_earliest].begin());
        m_earliest = (m_earliest + 1) % kMaxEarlyPackets;
    }
}

// Null for a PID that is not followed.
CTSStream::Unit* CTSStream::SelectUnit(uint16_t pid)
{
    const auto streamType = m_programTable.StreamTypeOf(pid);
    const auto unit = std::ranges::find(m_units, pid, &Unit::pid);
    // Its frame would have a hole, or end as another codec than it began.
    if (unit != m_units.end() && streamType != unit->streamType) {
        unit->Drop();
        unit->label = {};
    }
    if (!streamType || !IsVideoOrAudio(*streamType)) {
        return nullptr;
    }
    Unit* const selected = unit != m_units.end() ? &*unit : AddUnit(pid);
    if (selected) {
        selected->streamType = *streamType;
    }
    return selected;
}

// When there is no room, the unit of a PID that the map no longer lists makes way.
CTSStream::Unit* CTSStream::AddUnit(uint16_t pid)
{
    if (m_units.size() < kMaxUnits) {
        return &m_units.emplace_back(Unit{.pid = pid});
    }
    for (Unit& unit : m_units) {
        if (!m_programTable.StreamTypeOf(unit.pid)) {
            unit.Drop();
            unit.pid = pid;
            unit.label = {};
            return &unit;
        }
    }
    return nullptr;
}

inline void CTSStream::Gather(Unit& unit, ByteSpan payload)
{
    if (!Assemble(unit.payload, payload)) {
        unit.Drop();
    }
}

// What does not begin with a PES header is skipped.
void CTSStream::GatherHeader(Unit& unit, ByteSpan payload)
{
    unit.header.insert(unit.header.end(), payload.begin(), payload.end());
    const auto header = ReadPesHeader(unit.header);
    if (header && IsPacketCode(header->code)) {
        if (unit.payload.IsEmpty() || !unit.pts) {
            unit.pts = GetPesPts(*header);
            unit.decodeTime = GetPesDecodeTime(*header);
        }
        unit.state = Unit::State::kPayload;
        Gather(unit, Slice(unit.header, header->headerSize));
    } else if (unit.header.size() >= kMaxPesHeaderSize) {
        unit.state = Unit::State::kSkipping;
    }
}

void CTSStream::CompleteUnit(Unit& unit, ByteSpan next)
{
    unit.state = Unit::State::kHeader;
    unit.header.clear();
    if (unit.payload.IsEmpty()) {
        return;
    }
    if (const auto encodeType = FindCode(kVideoCodecs, unit.streamType)) {
        EstimateRate(unit.decodeTime, next);
        CompleteVideo(unit, *encodeType);
    } else {
        CompleteAudio(unit);
    }
}

// Pictures follow each other evenly in decode order; where they are reordered, their presentation times jump
// ahead and back.
void CTSStream::EstimateRate(std::optional<uint32_t> decodeTime, ByteSpan next)
{
    const auto nextTime = GetPesDecodeTime(ReadPesHeader(next).value_or(PesHeader{}));
    if (decodeTime && nextTime && static_cast<int32_t>(*decodeTime) < static_cast<int32_t>(*nextTime)) {
        // A step of a few ticks is no picture's duration.
        const auto rate = static_cast<int32_t>(kPtsTicksPerSecond / (*nextTime - *decodeTime));
        m_rateEstimate = rate <= kMaxEstimatedRate ? rate : m_rateEstimate;
    }
}

// A unit without a picture, such as parameter sets alone, stays and is joined to the next.
void CTSStream::CompleteVideo(Unit& unit, int32_t encodeType)
{
    if (!m_esParser) {
        m_esParser = CreateESParser(encodeType);
    }
    if (!unit.watch.HoldsPicture(*m_esParser, unit.payload.View())) {
        return;
    }
    TZ_FRAME_INFO frame = m_esParser->DescribeVideo(unit.payload.View());
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    // Until there is an estimate, the rate is the one that the stream states.
    if (frame.encodeType == TZ_VIDEO_MPEG2) {
        frame.frameRate = kDefaultFrameRate;
    } else {
        frame.frameRate = m_rateEstimate > 0 ? m_rateEstimate : RateOrDefault(frame.frameRate);
    }
    m_frameHelper.ApplyKeyFrameInfo(frame);
    EmitFrame(unit, frame);
}

void CTSStream::CompleteAudio(Unit& unit)
{
    // Each PID keeps its own codec: one that the map does not name is unknown, and is not read as another.
    TZ_FRAME_INFO frame{};
    const int32_t codec = AudioCodecOfStreamType(unit.streamType).value_or(kUnknownAudioCodec);
    SetDefaultAudioFormat(frame, unit.label.Label(codec, unit.payload.View()));
    frame.frameSeq = m_frameHelper.NextAudioSeq();
    frame.audioExtRate = kAudioExtRate;
    const auto config = ReadAdtsConfig(unit.payload.View());
    if (config && frame.encodeType == TZ_AUDIO_AAC) {
        frame.channels = config->channelConfig;
        frame.samplesPerSec = AacSampleRate(config->frequencyIndex).value_or(frame.samplesPerSec);
    }
    EmitFrame(unit, frame);
}

void CTSStream::EmitFrame(Unit& unit, TZ_FRAME_INFO& frame)
{
    SetBytes(frame, unit.payload.Take());
    unit.watch.Restart();
    frame.streamType = TZ_STREAM_TS;
    frame.timeStamp = PtsToMilliseconds(unit.pts.value_or(0));
    Emit(frame);
}

void CTSStream::Unit::Drop()
{
    state = State::kSkipping;
    payload.Truncate(0);
    watch.Restart();
    label.Interrupt();
}

}  // namespace Korvane::Tessaro
