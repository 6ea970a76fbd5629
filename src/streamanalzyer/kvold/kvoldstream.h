// The older KV formats KVPT, New and HB may all begin with a run of audio, and differ only in their video.
// This parser reports that run itself, and hands the stream over at the first video code that tells the
// format. The frame numbers run on, so the records are the same wherever the blocks end.
#pragma once

#include <memory>

#include "streamanalzyer/kvold/kvoldparser.h"

namespace Korvane::Tessaro {

class CKVOldStream final : public CKVOldParser, private IFrameCallBack {
public:
    // Unknown until the hand-over.
    int32_t GetStreamType() const override
    {
        return m_subParser ? m_subParser->GetStreamType() : TZ_STREAM_UNKNOWN;
    }

private:
    size_t CutFrames(CLogicData& data) override;
    bool IsStartCode(uint32_t word) const override;
    bool IsEndCode(uint32_t word) const override { return IsStartCode(word); }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    bool FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void OnFrameParsed(TZ_FRAME_INFO& frame) override;

    // A frame of the sub-parser.
    void OnFrame(const TZ_FRAME_INFO& frame) override { Emit(frame); }

    bool ParseAudio(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    bool DetectAudioHeader(CLogicData& data, size_t start);
    bool DetectSubFormat(const CLogicData& data, size_t start);

    std::unique_ptr<CKVOldParser> m_subParser;

    // Fixed by the first audio frame that tells its form; 0 until then.
    size_t m_audioHeaderSize = 0;
};

}  // namespace Korvane::Tessaro
