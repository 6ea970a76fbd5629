// DVD video objects: a program stream without a map, in packs of 2048 bytes. MPEG-2 video under the stream id
// E0 runs on from pack to pack, wherever its pictures begin; each MPEG audio payload under C0 is a frame.
#pragma once

#include <vector>

#include "streamanalzyer/mpeg-2/pack.h"
#include "streamanalzyer/mpegaudio.h"
#include "streamanalzyer/raw/rawmpeg2stream.h"

namespace Korvane::Tessaro {

class CVOBStream final : public CPackStream, private IFrameCallBack {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_VOB; }
    void OnInputDropped(DropReason reason) override;

private:
    // The PTS that holds from an offset in the video on.
    struct PtsMark {
        int64_t offset;
        uint32_t pts;
    };

    void OnParseBegin() override { m_innerData.SetData({}); }
    void ParsePack(ByteSpan pack) override;
    void EmitAudioPes(ByteSpan pack, const PesPacket& pes);
    void ParseVideoPes(const PesPacket& pes);
    void MarkPts(uint32_t pts);

    // A frame from the inner parser.
    void OnFrame(const TZ_FRAME_INFO& picture) override;

    uint32_t m_audioSeq = 1;
    CMpegAudioLabel m_audioLabel;
    std::vector<PtsMark> m_ptsMarks = {{0, 0}};  // ascending
    CLogicData m_innerData;
    CRawMPEG2Stream m_mpeg2Stream;
};

}  // namespace Korvane::Tessaro
