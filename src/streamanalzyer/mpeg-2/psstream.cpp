/*
 * Sorts the packets of each pack into audio and video by the stream types that maps declare, or by
 * stream id where none is declared. An audio packet becomes a frame at once, while video payloads
 * go to an assembler whose pictures reach OnFrame for their final fields. Stream types, codecs and
 * the last decode time persist from pack to pack, so a map serves the packs after it too.
 */
#include "streamanalzyer/mpeg-2/psstream.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

// Under any other type, the codec is told from the data.
constexpr CodePair kVideoCodecs[] = {{kTypeMpeg1Video, TZ_VIDEO_MPEG2},
                                     {kTypeMpeg2Video, TZ_VIDEO_MPEG2},
                                     {kTypeSvac, TZ_VIDEO_SVAC},
                                     {kTypeHikVideo, TZ_VIDEO_HIK_PRIVATE},
                                     {kTypeJpeg, TZ_VIDEO_JPEG}};

// The low byte of the start code, such as E0 of 000001E0, is the index into the stream types.
constexpr uint8_t StreamIdOf(uint32_t code)
{
    return static_cast<uint8_t>(code);
}

}  // namespace

// The base goes first, since the last pack may still feed the assembler; flushing that earlier
// would miss its data.
Result CPSStream::FlushData(CLogicData& data, IFrameCallBack& sink)
{
    const Result result = CPackStream::FlushData(data, sink);
    m_videoAssembler.Flush();
    return result;
}

void CPSStream::OnInputDropped(DropReason reason)
{
    if (reason == DropReason::kFailed) {
        m_videoAssembler.DropFrame();
        std::ranges::for_each(m_audioLabels, &CMpegAudioLabel::Interrupt);
    }
}

void CPSStream::ParsePack(ByteSpan pack)
{
    for (CPackWalker walker(pack); const auto code = walker.Next();) {
        // A false result gives up only the rest of this pack.
        if (!ParsePacket(*code, walker)) {
            break;
        }
    }
}

// The map's code lies below the first audio code, so it is tested before the range check. The
// audio and video tests also record the codec that the following read uses, so they must come
// first.
bool CPSStream::ParsePacket(uint32_t code, CPackWalker& walker)
{
    if (code == kProgramStreamMapCode) {
        return ParseMap(walker.Packet());
    }
    if (code < kFirstAudioStreamCode) {  // the system header, padding and the private streams
        return true;
    }
    if (IsAudioStreamId(code)) {
        return EmitAudioPes(code, walker.ReadPes());
    }
    return !IsVideoStreamId(code) || ParseVideoPes(walker.ReadPes());
}

bool CPSStream::ParseMap(ByteSpan packet)
{
    const auto map = ReadProgramStreamMap(packet);
    if (map) {
        m_psmSeen = true;
        for (CByteReader entries(map->Entries()); const auto entry = ReadMapEntry(entries);) {
            auto& streamType = m_streamTypes[entry->streamId];
            // The first type declared for an id stays; later maps only add ids not yet known.
            streamType = streamType.value_or(entry->streamType);
        }
    }
    // Fails only for a map that reaches beyond the pack. A whole one that cannot be read is
    // stepped over.
    return !packet.empty();
}

bool CPSStream::IsAudioStreamId(uint32_t code)
{
    // A declared type overrules the id: even C0 is not audio when its type has no audio codec.
    if (const auto streamType = m_streamTypes[StreamIdOf(code)]) {
        const auto codec = AudioCodecOfStreamType(*streamType);
        m_audioEncodeType = codec.value_or(m_audioEncodeType);
        return codec.has_value();
    }
    // With a map seen but no type for C0 and no codec known, A-law is assumed.
    if (code == kFirstAudioStreamCode && m_psmSeen && m_audioEncodeType == kUnknownAudioCodec) {
        m_audioEncodeType = TZ_AUDIO_G711A;
    }
    return code == kFirstAudioStreamCode;
}

bool CPSStream::IsVideoStreamId(uint32_t code)
{
    const auto streamType = m_streamTypes[StreamIdOf(code)];
    if (!streamType) {
        return code == kFirstVideoStreamCode;
    }
    const auto codec = FindCode(kVideoCodecs, *streamType);
    m_videoEncodeType = codec.value_or(m_videoEncodeType);
    // A type outside the table still counts as video under E0 to EF, and the codec found earlier
    // stays.
    return codec || (code >= kFirstVideoStreamCode && code <= kLastVideoStreamCode);
}

bool CPSStream::EmitAudioPes(uint32_t code, const std::optional<PesPacket>& pes)
{
    if (!pes) {
        return false;
    }
    // ParsePacket passes only codes from C0 up, so the index runs from 0 to 63.
    CMpegAudioLabel& label = m_audioLabels[code - kFirstAudioStreamCode];
    TZ_FRAME_INFO frame{};
    SetDefaultAudioFormat(frame, label.Label(m_audioEncodeType, pes->payload));
    SetBytes(frame, pes->payload);
    frame.streamType = TZ_STREAM_PS;
    frame.timeStamp = PtsToMilliseconds(GetPesPts(pes->header).value_or(0));
    frame.frameSeq = static_cast<int32_t>(m_audioSeq++);
    Emit(frame);
    return true;
}

bool CPSStream::ParseVideoPes(const std::optional<PesPacket>& pes)
{
    // An empty payload counts as a failure here and ends the pack, whereas empty audio is still
    // emitted.
    if (!pes || pes->payload.empty()) {
        return false;
    }
    const auto pts = GetPesPts(pes->header);
    // Set before the payload goes in, because OnFrame reads it. A decode step of 3600 ticks gives
    // 25.
    m_rate = GetPesRate(pes->header, m_lastDecodeTime);
    // Payloads of this codec are not assembled, but the walk goes on to the next packet.
    if (m_videoEncodeType != TZ_VIDEO_HIK_PRIVATE) {
        m_videoAssembler.SetCodec(m_videoEncodeType);
        NoteResult(m_videoAssembler.Input(pes->payload,
                                          pts ? std::optional(PtsToMilliseconds(*pts)) : std::nullopt));
    }
    return true;
}

// The pictures before the first key frame have no size yet, but their codec is known from the first.
void CPSStream::OnFrame(const TZ_FRAME_INFO& assembled)
{
    TZ_FRAME_INFO frame = assembled;
    if (frame.frameType == TZ_FRAME_VIDEO && frame.encodeType == TZ_ENCODE_NONE) {
        frame.encodeType = m_videoAssembler.GetCodec();
    }
    frame.streamType = TZ_STREAM_PS;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    const int32_t rate = m_rate.value_or(0);
    // Zero, from a missing estimate or a step back, leaves the assembler's rate alone, as does a
    // step of 450 ticks, which would give 200.
    if (frame.encodeType == TZ_VIDEO_H264 && rate >= 1 && rate <= kMaxEstimatedRate) {
        frame.frameRate = rate;
    }
    Emit(frame);
}

}  // namespace Korvane::Tessaro
