// Raw H.265 (ITU-T H.265, Annex B). A frame reaches from one picture's first slice to the next one's, so what
// announces a picture travels at the tail of the frame before. Only the first frame has a head:
//
//     [head] slices [tail: delimiter, parameter sets, SEI]
#pragma once

#include "streamanalzyer/es/h265esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CRawH265Stream final : public CStreamParseBase {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_H265; }

private:
    // How far the search for a frame's end has come. Places count from the frame's start.
    struct Scan {
        int64_t frameOffset = -1;
        size_t searched = 0;
        size_t picture = kNotFound;  // its first slice, or the head before that
        size_t tail = kNotFound;     // the NAL units since the last slice
    };

    bool IsStartCode(uint32_t word) const override;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    // The frame's length, kNotFound, or kRestOfAPicture for a slice of a picture whose first slice was lost,
    // as when the stream is taken up in its middle or bytes were dropped: that is no frame.
    static constexpr size_t kRestOfAPicture = kNotFound - 1;
    size_t MeasureFrame(const CLogicData& data, size_t start);

    Scan m_scan;
    CFrameHelper m_frameHelper;
    CH265ESParser m_parser;
};

}  // namespace Korvane::Tessaro
