// SVAC video (GB/T 25724): NAL units, escaped like those of H.264, with another header.
//
//     00 00 01 | (2) type (4) (1) a second header byte follows (1) | escaped payload
#pragma once

#include "streamanalzyer/es/nalesparser.h"

namespace Korvane::Tessaro {

class CSvacESParser final : public CNalESParser {
public:
    // Size and rate are written only when a sequence header stands before the picture.
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;

    // TZ_SUBTYPE_P for all that is not an I picture.
    int32_t GetFrameType(ByteSpan data) const override;

    int32_t GetEncodeType() const override { return TZ_VIDEO_SVAC; }
    bool IsFrameStart(ByteSpan data) const override;
    bool IsNewFrame(ByteSpan data) const override;

    NalKind KindOf(uint8_t header) const override;
    ES_SPS_INFO ParseSPS(ByteSpan nal) override;
    ES_SLICE_INFO ParseSliceHeader(ByteSpan nal) const override;

private:
    bool m_framesOnly = false;  // of the last sequence header: slices carry no field flags
};

}  // namespace Korvane::Tessaro
