// The movie: its first video and its first audio track, merged by decode time.
//
//     moov: mvhd (the times, 76 bytes, the next track ID), trak, trak, ... [mvex when fragments follow]
#pragma once

#include "base/datetime.h"
#include "fileanalzyer/mp4/trackbox.h"

namespace Korvane::Tessaro {

class CMoovBox {
public:
    // Keeps no pointer into the box. False when it has no header or no track box.
    bool Parse(ByteSpan moov);

    // All but the file's length. The counts are of the frames that the tables give.
    MEDIA_FILE_INFO GetFileInfo() const;

    // Of both tracks together.
    uint32_t GetSampleCount() const;

    bool LacksChunkOffsets() const;

    // Before the walk: see CTrackBox::ReadFirstSample.
    void ReadFirstSamples(CFileReader& file);

    // Its samples are described in movie fragments, which follow it.
    bool IsFragmented() const { return m_fragmented; }

    // Of both tracks together.
    uint32_t GetSamplesDone() const;

    // As CTrackBox::GetNextFrame, with the date. At equal times video comes first.
    bool GetNextFrame(FILE_INDEX_INFO& record);

    // For a frame that GetNextFrame has delivered.
    const CTrackBox& TrackOf(const TZ_FRAME_INFO& frame) const
    {
        return frame.frameType == TZ_FRAME_VIDEO ? *m_video : *m_audio;
    }

private:
    ByteSpan ParseMvhd(ByteSpan mvhd);
    void ParseTracks(ByteSpan bytes);
    void KeepTrack(CTrackBox track);
    bool TakeFrame(std::optional<CTrackBox>& track, FILE_INDEX_INFO& record);

    Mp4::TimeHeader m_times;
    uint32_t m_tracksToFind = 0;
    bool m_fragmented = false;
    std::optional<CTrackBox> m_video;
    std::optional<CTrackBox> m_audio;

    // The calendar is asked once for each second of the movie.
    std::optional<uint64_t> m_datedSecond;
    DATE_TIME_INFO m_date;
};

}  // namespace Korvane::Tessaro
