#include "fileanalzyer/mp4/trackbox.h"

#include "base/codetable.h"
#include "hestra/logging.h"
#include "streamanalzyer/adts.h"
#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {
namespace {

// What must be left of the track from the start of a box.
constexpr size_t kMinTkhdSize = 92;
constexpr size_t kMinHdlrSize = 32;
constexpr size_t kMinAfterMdhdTimes = 7;

constexpr size_t kHandlerOffset = 16;
constexpr CodePair kTrackKinds[] = {{FourCC("vide"), Mp4::kVideoTrack},
                                    {FourCC("soun"), Mp4::kAudioTrack},
                                    {FourCC("hint"), Mp4::kHintTrack}};

// Beyond the end of any file, and far enough from wrapping for all the samples of a chunk.
constexpr uint64_t kNowhere = INT64_MAX;

// A larger first sample holds no frames of MPEG audio, and is not read for them.
constexpr uint32_t kMaxFirstSampleSize = 64 * kKiB;

// Up to eight channels of 32 bits; an IMA ADPCM packet of 34 bytes is a frame of its own.
constexpr uint32_t kMaxGroupedSampleSize = 32;
// Of a longer chunk, a frame takes this many samples: a file written as one chunk still gives frames of a
// size a host can handle, with times of their own.
constexpr uint32_t kMaxGroupedSamples = 1024;

// Moves `bytes` to the box; they stay when there is none.
bool SeekBox(const char (&type)[5], ByteSpan& bytes)
{
    const ByteSpan box = Mp4::FindBox(FourCC(type), bytes);
    if (box.empty()) {
        TZ_LOG_WARN("No %s Box! \n", type);
        return false;
    }
    bytes = box;
    return true;
}

// Moves `bytes` past their box, if it is whole.
bool PassBox(const char* name, bool whole, ByteSpan& bytes)
{
    if (whole) {
        bytes = Mp4::After(bytes);
    } else {
        TZ_LOG_WARN("%s has no enough data! \n", name);
    }
    return whole;
}

template <typename Box>
const void* AddressOf(const std::optional<Box>& box)
{
    return box ? &*box : nullptr;
}

}  // namespace

bool CTrackBox::Parse(ByteSpan trak)
{
    if (SeekBox("tkhd", trak)) {
        PassBox("Tkhd", trak.size() >= kMinTkhdSize, trak);
    }
    if (!SeekBox("mdia", trak)) {
        return false;
    }
    ParseMedia(trak);
    if (m_stts && m_stsz) {
        m_sampleCount = static_cast<uint32_t>(
            std::min<uint64_t>({m_stts->GetTotalSamples(), m_stsz->GetCount(), INT32_MAX}));
    }
    m_nextSync = m_stss ? m_stss->Next() : 0;
    const uint32_t fixedSize = m_stsz ? m_stsz->GetFixedSize() : 0;
    m_groupsSamples = m_trackKind == Mp4::kAudioTrack && fixedSize != 0 &&
                      fixedSize <= kMaxGroupedSampleSize && GetCodecHeader().empty();
    return true;
}

void CTrackBox::ParseMedia(ByteSpan bytes)
{
    if (!SeekBox("mdhd", bytes)) {
        return;
    }
    CByteReader mdhd(bytes);
    const Mp4::TimeHeader times = Mp4::ReadTimeHeader(mdhd);
    if (PassBox("Mdhd", mdhd.Skip(kMinAfterMdhdTimes).Ok(), bytes)) {
        m_timescale = times.timescale;
    }
    if (!SeekBox("hdlr", bytes)) {
        return;
    }
    const uint32_t handler = CByteReader(bytes).At(kHandlerOffset).U32BE();
    if (PassBox("Hdlr", bytes.size() >= kMinHdlrSize, bytes)) {
        m_trackKind = static_cast<Mp4::TrackKind>(MapCode(kTrackKinds, handler, Mp4::kNoTrack));
    }
    const ByteSpan stbl = Mp4::FindBox(FourCC("stbl"), Mp4::FindBox(FourCC("minf"), bytes));
    ParseSampleTables(Slice(stbl, Mp4::kBoxHeaderSize));
}

// The walk goes on to the end of the track, whatever size the stbl states. Of two boxes the later counts.
void CTrackBox::ParseSampleTables(ByteSpan bytes)
{
    ByteSpan description;
    while (bytes.size() >= Mp4::kBoxHeaderSize && Mp4::SizeOf(bytes) != 0) {
        size_t size = Mp4::SizeOf(bytes);
        switch (Mp4::TypeOf(bytes)) {
            case FourCC("stsd"): description = bytes; break;
            case FourCC("stts"): m_stts.emplace(bytes); break;
            case FourCC("stss"): m_stss.emplace(bytes); break;
            case FourCC("stsc"): m_stsc.emplace(bytes); break;
            case FourCC("stsz"): m_stsz.emplace(bytes); break;
            case FourCC("stco"):
            case FourCC("co64"): m_stco.emplace(bytes); break;
            default: size = size > INT32_MAX ? Mp4::kBoxHeaderSize : size; break;
        }
        bytes = Slice(bytes, size);
    }
    // Only now, because it searches the rest of the track.
    if (!description.empty()) {
        m_stsd.emplace(description, m_trackKind);
    }
}

uint64_t CTrackBox::GetMaxFrameSize() const
{
    if (m_groupsSamples) {
        return uint64_t{m_stsz->GetFixedSize()} * std::min(m_sampleCount, kMaxGroupedSamples);
    }
    const uint64_t prefixSize = m_trackKind == Mp4::kVideoTrack ? GetCodecHeader().size() : kAdtsHeaderSize;
    return prefixSize + (m_stsz ? m_stsz->GetMaxSize() : 0);
}

void CTrackBox::ReadFirstSample(CFileReader& file)
{
    if (!m_stsd || !m_stsd->NeedsFirstSample() || m_sampleCount == 0 || !m_stco) {
        return;
    }
    const uint32_t size = m_stsz->GetSize(1);
    const auto offset = m_stco->GetFirstItem();
    if (offset && *offset <= kNowhere && size <= kMaxFirstSampleSize) {
        m_stsd->TakeFirstSample(file.View(static_cast<int64_t>(*offset), size));
    }
}

uint64_t CTrackBox::GetNextDecodeTimeMs() const
{
    constexpr uint64_t kPerSecond = 1000;
    const auto time = static_cast<uint64_t>(m_decodeTime);
    return m_timescale == 0 ? 0 : time * kPerSecond / m_timescale;
}

uint32_t CTrackBox::GetFrameCount() const
{
    if (m_groupsSamples) {
        return m_stsc ? static_cast<uint32_t>(m_stsc->CountFrames(m_sampleCount, kMaxGroupedSamples))
                      : m_sampleCount;
    }
    uint32_t frames = m_sampleCount;
    if (m_sampleCount != 0 && m_stsz->GetFixedSize() == 0) {
        for (uint32_t sampleNo = 1; sampleNo <= m_sampleCount; ++sampleNo) {
            frames -= m_stsz->GetSize(sampleNo) == 0 ? 1 : 0;
        }
    }
    return frames;
}

bool CTrackBox::HasRequiredBoxes() const
{
    const bool complete = m_stsd && m_stts && m_stsz && m_stco;
    if (!complete) {
        TZ_LOG_ERROR("Lost Box %p, %p, %p, %p\n", AddressOf(m_stsd), AddressOf(m_stts), AddressOf(m_stsz),
                     AddressOf(m_stco));
    }
    return complete;
}

bool CTrackBox::GetNextFrame(FILE_INDEX_INFO& record)
{
    if (!HasRequiredBoxes() || m_sampleNo > m_sampleCount) {
        return false;
    }
    const uint32_t size = m_stsz->GetSize(m_sampleNo);
    uint32_t count = m_groupsSamples ? std::min(m_sampleCount - m_sampleNo + 1, kMaxGroupedSamples) : 1;
    record.position.frameOffset = PlaceSamples(count, size);
    record.position.bodyOffset = record.position.frameOffset;

    TZ_FRAME_INFO& frame = record.frame;
    frame.streamType = TZ_STREAM_MP4;
    frame.frameSeq = static_cast<int32_t>(m_sampleNo);
    frame.timeStamp = static_cast<int32_t>(GetNextDecodeTimeMs());
    m_stsd->Describe(frame);
    if (m_trackKind == Mp4::kVideoTrack) {
        DescribePicture(frame);
    } else {
        frame.frameType = TZ_FRAME_AUDIO;
    }
    if (m_groupsSamples) {
        frame.frameDataLen = static_cast<int32_t>(count * size);
        frame.frameBodyLen = frame.frameDataLen;
    }
    m_decodeTime += m_stts->Next(count);
    m_sampleNo += count;
    return true;
}

// A chunk holds at least one sample, and without an stsc box just that. Places up to `count` samples of
// `size` bytes, no more than are left in the chunk, and gives how many.
int64_t CTrackBox::PlaceSamples(uint32_t& count, uint32_t size)
{
    if (m_samplesLeftInChunk == 0) {
        m_samplesLeftInChunk = std::max(m_stsc ? m_stsc->Next() : 0, 1);
        m_chunkPos = std::min(m_stco->GetCurItem().value_or(kNowhere), kNowhere);
    }
    count = std::min(count, static_cast<uint32_t>(m_samplesLeftInChunk));
    const uint64_t offset = std::min(m_chunkPos, kNowhere);
    m_chunkPos += uint64_t{count} * size;
    m_samplesLeftInChunk -= static_cast<int32_t>(count);
    return static_cast<int64_t>(offset);
}

// A sync sample takes its rate from the pictures up to the next, and those keep it.
void CTrackBox::DescribePicture(TZ_FRAME_INFO& frame)
{
    frame.frameType = TZ_FRAME_VIDEO;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    if (frame.encodeType == TZ_VIDEO_JPEG) {
        frame.frameSubType = TZ_SUBTYPE_STILL;
        m_frameRate = RateOfNext(1, 0);
    } else if (!m_stss) {
        // Every sample claims to be a sync sample, but some recorders just leave the table out.
        frame.frameSubType = TZ_SUBTYPE_I;
        frame.valid = TZ_STATUS_NEEDS_ES;
        m_frameRate = RateOfNext(1, m_frameRate);
    } else if (m_nextSync == m_sampleNo) {
        frame.frameSubType = TZ_SUBTYPE_I;
        m_nextSync = m_stss->Next();
        const bool hasNext = m_nextSync > m_sampleNo && m_nextSync <= m_sampleCount + 1;
        m_frameRate = RateOfNext(hasNext ? m_nextSync - m_sampleNo : 1, m_frameRate);
    } else {
        frame.frameSubType = TZ_SUBTYPE_P;
    }
    frame.frameRate = m_frameRate;
}

// `fallback` serves when the next `count` samples take no time.
int32_t CTrackBox::RateOfNext(uint32_t count, int32_t fallback) const
{
    const uint64_t duration = m_stts->GetDuration(count);
    if (duration == 0) {
        return RateOrDefault(fallback);
    }
    const uint64_t rate = uint64_t{m_timescale} * count / duration;
    return RateOrDefault(static_cast<int32_t>(std::min<uint64_t>(rate, INT32_MAX)));
}

}  // namespace Korvane::Tessaro
