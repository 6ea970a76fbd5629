// Raw MPEG-4 Part 2 video (ISO/IEC 14496-2), between whose frames a camera may put audio frames:
//
//     video  [00 00 01 B0 sequence] [00 00 01 00 object, layer, user data, group] 00 00 01 B6 VOP
//     audio  00 00 01 F0 | codec (1) | rate index (1) | payload length (2, little-endian) | payload
#pragma once

#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/pureaudio.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CRawMPEG4Stream : public CStreamParseBase {
public:
    int32_t GetStreamType() const final { return TZ_STREAM_MPEG4; }

protected:
    virtual size_t AudioHeaderSize() const { return kShortAudioHeaderSize; }

    // Whether a start code stands behind the audio frame that ends at `end`.
    virtual bool CheckAudioFrameEnd(const CLogicData& data, size_t end) const;

private:
    bool IsStartCode(uint32_t word) const final;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) final;
    void CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) final;

    bool ParseAudioFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    bool ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    void ReadVideoHeaders(size_t vop, TZ_FRAME_INFO& frame);

    CSearchCursor m_nextFrameSearch;
    CFrameHelper m_frameHelper;
    CMPEG4ESParser m_parser;

    // Of the last video object layer.
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rate = 0;
};

// The stream inside the HB format: eight more bytes end an audio header, and anything may follow the payload.
class CRawMPEG4StreamEx final : public CRawMPEG4Stream {
private:
    size_t AudioHeaderSize() const override { return kLongAudioHeaderSize; }
    bool CheckAudioFrameEnd(const CLogicData& /*data*/, size_t /*end*/) const override { return true; }
};

}  // namespace Korvane::Tessaro
