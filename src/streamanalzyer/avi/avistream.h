// AVI with its OpenDML extensions. A frame is a chunk named by two digits, its stream, and its kind: "db" or
// "dc" for video, "wb" for audio.
//
//     RIFF "AVI "   LIST "hdrl"   LIST "movi" (frames, [ix##])   idx1
//     RIFF "AVIX"                 LIST "movi" (frames, ix##)              OpenDML: any number of these
//
// Chunks are searched for rather than walked to, so a stream may begin anywhere and list sizes may be wrong.
#pragma once

#include "streamanalzyer/avi/aviheader.h"
#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CAVIStream final : public CStreamParseBase {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_AVI; }

private:
    size_t CutFrames(CLogicData& data) override;
    bool IsStartCode(uint32_t word) const override;
    bool IsEndCode(uint32_t word) const override;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void OnFrameParsed(TZ_FRAME_INFO& frame) override;

    bool ParseHeaders(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    bool ParseFrameChunk(CLogicData& data, size_t start, uint32_t size, TZ_FRAME_INFO& frame);
    void DescribeVideo(ByteSpan payload, TZ_FRAME_INFO& frame);
    void DescribeAudio(ByteSpan payload, TZ_FRAME_INFO& frame);
    void CreateEsParser(ByteSpan payload);

    AviHeader m_header;
    bool m_headersRead = false;  // or missed for good: a frame came first
    bool m_endReached = false;
    bool m_audioJudged = false;                // without a header list, by its first chunk
    int32_t m_chunkSubType = TZ_SUBTYPE_NONE;  // by the id of the last video chunk
    std::unique_ptr<CESParser> m_esParser;
    CFrameHelper m_frameHelper;
};

}  // namespace Korvane::Tessaro
