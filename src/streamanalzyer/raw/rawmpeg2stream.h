// Raw MPEG-2 video (ISO/IEC 13818-2). A frame is one picture with the headers before it:
//
//     [00 00 01 B3 sequence] [00 00 01 B8 group] 00 00 01 00 picture, slices
#pragma once

#include "streamanalzyer/es/mpeg2esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CRawMPEG2Stream final : public CStreamParseBase {
public:
    // A frame is not looked at before so many bytes from its start are there.
    static constexpr size_t kLookAhead = 100;

    int32_t GetStreamType() const override { return TZ_STREAM_MPEG2; }

private:
    bool IsStartCode(uint32_t word) const override;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    size_t FindPictureEnd(const CLogicData& data, size_t start);

    CSearchCursor m_pictureSearch;
    CSearchCursor m_nextFrameSearch;
    CFrameHelper m_frameHelper;
    CMPEG2ESParser m_parser;
};

}  // namespace Korvane::Tessaro
