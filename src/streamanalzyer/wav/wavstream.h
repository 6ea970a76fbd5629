// WAV audio. It has no frames of its own, so the samples are cut into pieces of one size.
//
//     RIFF "WAVE"   "fmt " (a WAVEFORMAT)   "data" (the samples)      other chunks may stand anywhere
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/riff.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

class CWavStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_WAV; }
    void OnInputDropped(DropReason reason) override;

private:
    enum class Phase { kForm, kChunks, kSamples };

    size_t CutFrames(CLogicData& data) override;

    void FindForm(CLogicData& data);
    void FindDataChunk(CLogicData& data);
    void SkipLostFrames(const CLogicData& data);
    size_t CutSamples(CLogicData& data, size_t position);
    void FillAudioInfo(TZ_FRAME_INFO& frame) const;

    Phase m_phase = Phase::kForm;
    int64_t m_nextOffset = 0;  // where the phase goes on; behind a long chunk, beyond the buffer
    WaveFormat m_format;
    size_t m_bytesLeft = 0;  // of the data chunk
    CFrameHelper m_frameHelper;
};

}  // namespace Korvane::Tessaro
