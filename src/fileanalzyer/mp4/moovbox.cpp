/*
 * Reads the movie header and the trak boxes behind it, keeps one video and one audio track at
 * most, and hands out their frames as one sequence in order of decode time. Parse fills the tracks
 * and the movie's times, on which the other methods draw, so it comes first. GetNextFrame picks
 * the track whose next frame is due, and TakeFrame dates that frame from the movie's creation
 * time.
 */
#include "fileanalzyer/mp4/moovbox.h"

#include "hestra/logging.h"

namespace Korvane::Tessaro {
namespace {

// Between the times and the next track ID: rate, volume, matrix and reserved words.
constexpr size_t kPresentationSize = 76;

}  // namespace

bool CMoovBox::Parse(ByteSpan moov)
{
    // A walk, not a search: the type may occur in any box's data.
    for (ByteSpan box = Slice(moov, Mp4::kBoxHeaderSize); box.size() >= Mp4::kBoxHeaderSize && !m_fragmented;
         box = Mp4::After(box)) {
        m_fragmented = Mp4::TypeOf(box) == FourCC("mvex");
        // A box of size 0 would have After return the same bytes again, and the loop would not
        // end.
        if (Mp4::SizeOf(box) < Mp4::kBoxHeaderSize) {
            break;
        }
    }
    const ByteSpan mvhd = Mp4::FindBox(FourCC("mvhd"), Slice(moov, Mp4::kBoxHeaderSize));
    if (mvhd.empty()) {
        TZ_LOG_WARN("No mvhd Box! \n");
        return false;
    }
    const ByteSpan tracks = Mp4::FindBox(FourCC("trak"), ParseMvhd(mvhd));
    if (tracks.empty()) {
        TZ_LOG_WARN("No track Box! \n");
        return false;
    }
    ParseTracks(tracks);
    return true;
}

// Returns the bytes that it leaves.
ByteSpan CMoovBox::ParseMvhd(ByteSpan mvhd)
{
    CByteReader reader(mvhd);
    const Mp4::TimeHeader times = Mp4::ReadTimeHeader(reader);
    const uint32_t nextTrackId = reader.Skip(kPresentationSize).U32BE();
    if (!reader.Ok()) {
        TZ_LOG_WARN("Mvhd has no enough data! \n");
        return mvhd;
    }
    m_times = times;
    // An ID of 3 lets ParseTracks look at two boxes at most, while 0 wraps round to 4294967295.
    m_tracksToFind = nextTrackId - 1;  // an ID of 0 sets no limit
    return Mp4::After(mvhd);
}

void CMoovBox::ParseTracks(ByteSpan bytes)
{
    for (uint32_t found = 0; found < m_tracksToFind && !bytes.empty(); ++found) {
        CTrackBox track;
        const bool parsed = track.Parse(Mp4::ExtentOf(bytes));
        // Handed over even when Parse fails, so that whatever the track has read still counts;
        // only the search for further tracks ends there.
        KeepTrack(std::move(track));
        bytes = parsed ? Mp4::FindBox(FourCC("trak"), Mp4::After(bytes)) : ByteSpan();
    }
}

void CMoovBox::KeepTrack(CTrackBox track)
{
    const Mp4::TrackKind kind = track.GetTrackKind();
    // The first track of each kind wins. Hint tracks and those of no kind land in the last branch
    // too, along with a second video or audio track.
    if (kind == Mp4::kVideoTrack && !m_video) {
        m_video = std::move(track);
    } else if (kind == Mp4::kAudioTrack && !m_audio) {
        m_audio = std::move(track);
    } else {
        TZ_LOG_ERROR("trackType %d repeated!", kind);
    }
}

MEDIA_FILE_INFO CMoovBox::GetFileInfo() const
{
    MEDIA_FILE_INFO info{};
    info.createTime = static_cast<uint32_t>(m_times.creationTime);
    if (m_times.timescale != 0) {
        // Whole seconds, rounded down: 90500 units at a timescale of 1000 give 90. A timescale of
        // 0 leaves the duration at 0.
        info.fileDuration =
            static_cast<uint32_t>(std::min<uint64_t>(m_times.duration / m_times.timescale, UINT32_MAX));
    }
    info.videoCount = m_video ? m_video->GetFrameCount() : 0;
    info.audioCount = m_audio ? m_audio->GetFrameCount() : 0;
    info.frameCount = info.videoCount + info.audioCount;
    const uint64_t largest =
        std::max(m_video ? m_video->GetMaxFrameSize() : 0, m_audio ? m_audio->GetMaxFrameSize() : 0);
    info.maxFrameSize = static_cast<uint32_t>(std::min<uint64_t>(largest, kMaxFrameSize));
    return info;
}

bool CMoovBox::LacksChunkOffsets() const
{
    return (m_video && m_video->LacksChunkOffsets()) || (m_audio && m_audio->LacksChunkOffsets());
}

uint32_t CMoovBox::GetSampleCount() const
{
    return (m_video ? m_video->GetSampleCount() : 0) + (m_audio ? m_audio->GetSampleCount() : 0);
}

void CMoovBox::ReadFirstSamples(CFileReader& file)
{
    if (m_audio) {
        m_audio->ReadFirstSample(file);
    }
}

uint32_t CMoovBox::GetSamplesDone() const
{
    return (m_video ? m_video->GetSamplesDone() : 0) + (m_audio ? m_audio->GetSamplesDone() : 0);
}

bool CMoovBox::GetNextFrame(FILE_INDEX_INFO& record)
{
    // With video due at 80 ms and audio at 64 ms, audio goes first. If the preferred track gives
    // no frame the other is tried, so false means that neither had one.
    if (m_video && m_audio && m_video->GetNextDecodeTimeMs() > m_audio->GetNextDecodeTimeMs()) {
        return TakeFrame(m_audio, record) || TakeFrame(m_video, record);
    }
    return TakeFrame(m_video, record) || TakeFrame(m_audio, record);
}

bool CMoovBox::TakeFrame(std::optional<CTrackBox>& track, FILE_INDEX_INFO& record)
{
    if (!track) {
        return false;
    }
    // Not from the record's time stamp, which runs over after 24 days.
    const uint64_t second = m_times.creationTime + track->GetNextDecodeTimeMs() / 1000;
    // The decode time read above belongs to the frame that this call hands out, so it has to be
    // taken before.
    if (!track->GetNextFrame(record)) {
        return false;
    }
    if (second != m_datedSecond) {
        m_datedSecond = second;
        m_date = Mp4TimeToDateTime(static_cast<int64_t>(second));
    }
    SetDate(record.frame, m_date);
    return true;
}

}  // namespace Korvane::Tessaro
