// One track of a movie, and the walk over its samples.
//
//     trak: tkhd, mdia: mdhd (timescale), hdlr (16 handler type), minf: stbl: stsd and the sample tables
#pragma once

#include "fileanalzyer/io/filereader.h"
#include "fileanalzyer/mp4/sampletables.h"
#include "fileanalzyer/mp4/stsdbox.h"

namespace Korvane::Tessaro {

// The walk changes nothing that the Get...Size functions and GetCodecHeader read, so re-reads may call those.
class CTrackBox {
public:
    // `trak` ends where the box does. False when it has no media box.
    bool Parse(ByteSpan trak);

    Mp4::TrackKind GetTrackKind() const { return m_trackKind; }
    uint32_t GetSampleCount() const { return m_sampleCount; }
    ByteSpan GetCodecHeader() const { return m_stsd ? m_stsd->GetCodecHeader() : ByteSpan(); }

    // The frames that the walk makes of the tables: one a sample, or a run of samples in a chunk where the
    // samples are grouped. An empty sample is none.
    uint32_t GetFrameCount() const;

    // For a frame that the walk has delivered. A frame of grouped samples keeps its length in the record.
    uint32_t GetFrameSize(const TZ_FRAME_INFO& frame) const
    {
        return m_groupsSamples ? static_cast<uint32_t>(std::max(frame.frameDataLen, 0))
                               : m_stsz->GetSize(static_cast<uint32_t>(frame.frameSeq));
    }

    // The samples that the walk has delivered.
    uint32_t GetSamplesDone() const { return m_sampleNo - 1; }

    // The largest sample, with room for the codec header or the ADTS header.
    uint64_t GetMaxFrameSize() const;

    // It has samples and no table that says where.
    bool LacksChunkOffsets() const { return m_sampleCount != 0 && !m_stco; }

    // Completes a description that needs the bytes of the first sample, before the walk.
    void ReadFirstSample(CFileReader& file);

    uint64_t GetNextDecodeTimeMs() const;

    // Fills a zeroed record but for its date and its bytes; false when no sample is left. The offset may lie
    // outside the file, and does for a sample whose chunk has none. A frame of grouped samples is numbered by
    // its first.
    bool GetNextFrame(FILE_INDEX_INFO& record);

private:
    void ParseMedia(ByteSpan bytes);
    void ParseSampleTables(ByteSpan bytes);
    bool HasRequiredBoxes() const;
    int64_t PlaceSamples(uint32_t& count, uint32_t size);
    void DescribePicture(TZ_FRAME_INFO& frame);
    int32_t RateOfNext(uint32_t count, int32_t fallback) const;

    Mp4::TrackKind m_trackKind = Mp4::kNoTrack;
    uint32_t m_timescale = 0;
    uint32_t m_sampleCount = 0;
    std::optional<CStsdBox> m_stsd;
    std::optional<CStcoBox> m_stco;
    std::optional<CSttsBox> m_stts;
    std::optional<CStssBox> m_stss;
    std::optional<CStszBox> m_stsz;
    std::optional<CStscBox> m_stsc;
    // Uncompressed and G.711 sound has samples of a few bytes, one for each instant: a frame is a run of
    // them within a chunk.
    bool m_groupsSamples = false;

    // Of the next sample.
    uint32_t m_sampleNo = 1;
    int64_t m_decodeTime = 0;
    uint64_t m_chunkPos = 0;
    int32_t m_samplesLeftInChunk = 0;
    uint32_t m_nextSync = 0;
    int32_t m_frameRate = 0;
};

}  // namespace Korvane::Tessaro
