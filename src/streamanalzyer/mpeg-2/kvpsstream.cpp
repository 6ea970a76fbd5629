/*
 * Cuts the buffer into packs and emits one frame for each pack within the size limit. ParsePack
 * walks a pack's packets in order: a map loads format and clock into the tracks, and a media
 * packet sets its track's time and adds to the shared payload. The track of the last media packet
 * then describes the frame. Tracks and the key frame flag outlive a pack, so later frames keep
 * using what the last usable map said.
 */
#include "streamanalzyer/mpeg-2/kvpsstream.h"

#include <utility>

#include "base/codetable.h"
#include "streamanalzyer/mpeg-2/streammap.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kDescriptorSize = 20;
constexpr size_t kFormatOffset = 6;
constexpr size_t kDateOffset = 16;

// Nine bytes up to the header data, then five for the PTS and five for the DTS.
constexpr size_t kHeaderSizeWithDts = 19;
// Tracks hold the PTS halved, which makes 45 ticks to the millisecond and lets its 33 bits fit
// into 32.
constexpr uint32_t kTicksPerMillisecond = kPtsTicksPerMillisecond / 2;

constexpr CodePair kVideoCodecs[] = {{1, TZ_VIDEO_MPEG4}, {2, TZ_VIDEO_H264_ALT}, {5, TZ_VIDEO_JPEG},
                                     {8, TZ_VIDEO_H264},  {11, TZ_VIDEO_SVAC},    {12, TZ_VIDEO_H265}};

// Takes the bias off modulo 65536: 0x1780 gives 0x0780, which is 1920, while a field below the
// bias wraps to a large positive number.
int32_t ReadBiased16(CByteReader& reader)
{
    return static_cast<uint16_t>(reader.U16BE() - kKVPSBias);
}

// The reads follow the layout of the descriptor, each moving the reader on, so their order
// matters. The rate is a whole number: 30000 / 1001 gives 29.
void ReadVideoFormat(CByteReader reader, TZ_FRAME_INFO& format)
{
    format.encodeType = MapCode(kVideoCodecs, reader.U16BE());
    format.width = ReadBiased16(reader);
    format.height = ReadBiased16(reader);
    const int32_t numerator = reader.U16BE();
    const int32_t denominator = reader.U16BE();
    format.frameRate = denominator != 0 ? numerator / denominator : kDefaultFrameRate;
}

void ReadAudioFormat(CByteReader reader, TZ_FRAME_INFO& format)
{
    format.encodeType = reader.U16BE();
    format.samplesPerSec = static_cast<int32_t>(reader.U32BE() - kKVPSBias);
    format.bitsPerSample = ReadBiased16(reader);
    format.channels = ReadBiased16(reader);
}

}  // namespace

size_t CKVPSStream::CutFrames(CLogicData& data)
{
    size_t start = data.FindWord(0, kPackStartCode);
    if (start == kNotFound) {
        return data.SearchedUpTo(0);
    }
    // Each end is the start of the next pack. The step also runs on continue, so an oversized pack
    // is passed over whole, its map included.
    for (size_t end = 0; (end = m_cutter.FindPackEnd(data, start)) != kNotFound; start = end) {
        if (end - start > kMaxFrameSize) {
            NoteResult(TZ_ERR_BUFFER_OVERFLOW);
            continue;
        }
        data.SetFrameOffsets(start, start, end);
        Emit(ParsePack(data.GetData(start, end - start)));
    }
    return start;
}

// In a pack with both kinds of packet, the last decides what the frame is.
TZ_FRAME_INFO CKVPSStream::ParsePack(ByteSpan pack)
{
    m_payload.Truncate(0);  // what a failed allocation left
    const Track* last = nullptr;
    for (CPackWalker walker(pack); const auto code = walker.Next();) {
        if (code == kProgramStreamMapCode) {
            ParseMap(walker.Packet());
        } else if (IsKVPSMediaCode(*code)) {
            const auto pes = walker.ReadDeclaredPes();
            if (!pes) {
                // Gives up the rest of the pack, but the frame is still made from the packets read
                // so far.
                break;
            }
            Track& track = code == kFirstVideoStreamCode ? m_video : m_audio;
            ParsePes(*pes, track);
            last = &track;
        }
    }
    // A pack without media, such as a map alone, still gives a frame, with only its stream type
    // and data. The key frame flag then stays set for a later pack.
    TZ_FRAME_INFO frame = !last ? TZ_FRAME_INFO{} : last == &m_video ? DescribeVideo() : DescribeAudio();
    frame.streamType = TZ_STREAM_KVPS;
    SetData(frame, pack);
    SetBody(frame, m_payload.IsEmpty() ? ByteSpan() : m_payload.Take());
    return frame;
}

void CKVPSStream::ParseMap(ByteSpan packet)
{
    const auto map = ReadProgramStreamMap(packet);
    if (!map) {
        return;
    }
    for (CByteReader entries(map->Entries()); const auto entry = ReadMapEntry(entries);) {
        const bool isVideo = StartCode(entry->streamId) == kFirstVideoStreamCode;
        const bool isAudio = StartCode(entry->streamId) == kFirstAudioStreamCode;
        // A shorter descriptor leaves the track as it was. The last read, four bytes of date at
        // 16, ends exactly at 20.
        if ((isVideo || isAudio) && entry->descriptors.size() >= kDescriptorSize) {
            Track& track = isVideo ? m_video : m_audio;
            CByteReader descriptor(entry->descriptors);
            (isVideo ? ReadVideoFormat : ReadAudioFormat)(descriptor.At(kFormatOffset), track.format);
            track.clock = PackedTimeToDateTime(descriptor.At(kDateOffset).U32LE());
        }
    }
    // Any readable map sets this, even one without an entry for either track.
    m_keyFramePending = true;
}

void CKVPSStream::ParsePes(const PesPacket& pes, Track& track)
{
    const PesHeader& header = pes.header;
    // A PTS is skipped when a DTS is announced but the header is too short for both. The track
    // then keeps its old time, and its clock stands still for that frame.
    if (header.markedPts && (!header.dtsAnnounced || header.headerSize >= kHeaderSizeWithDts)) {
        track.pts = static_cast<uint32_t>(*header.markedPts / 2);
    }
    // Audio after a map uses up the flag, so the next video frame is not marked as a key frame.
    if (&track == &m_audio) {
        m_keyFramePending = false;
    }
    m_payload.Append(pes.payload);
}

TZ_FRAME_INFO CKVPSStream::DescribeVideo()
{
    TZ_FRAME_INFO frame = m_video.format;
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = std::exchange(m_keyFramePending, false) ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    if (IsVideoIFrame(frame)) {  // the map has just set the clock for it
        m_video.previousPts = m_video.pts;
    }
    m_video.Stamp(frame);
    m_frameHelper.FillFrameInfo(frame);
    return frame;
}

TZ_FRAME_INFO CKVPSStream::DescribeAudio()
{
    TZ_FRAME_INFO frame = m_audio.format;
    frame.frameType = TZ_FRAME_AUDIO;
    frame.frameSeq = m_frameHelper.NextAudioSeq();
    m_audio.Stamp(frame);
    return frame;
}

void CKVPSStream::Track::Stamp(TZ_FRAME_INFO& frame)
{
    // The unsigned difference stays right when the PTS wraps: from 45 ticks before the wrap to 45
    // after it is 90 ticks, or 2 ms.
    AdvanceClock(clock, (pts - std::exchange(previousPts, pts)) / kTicksPerMillisecond);
    SetDate(frame, clock);
    frame.timeStamp = static_cast<int32_t>(pts / kTicksPerMillisecond);
}

}  // namespace Korvane::Tessaro
