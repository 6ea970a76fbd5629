/*
 * Declares the H.264 parser, whose state is an analyzer handle for whole frames and a slice layout
 * for single NAL units. The two are independent: ParseFrameInfo does not set the layout, and
 * ParseSPS does not touch the handle.
 */
#pragma once

#include "avocet/avocet.h"
#include "avocet/h264syntax.h"
#include "streamanalzyer/es/nalesparser.h"

namespace Korvane::Tessaro {

class CH264ESParser final : public CNalESParser {
public:
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;
    int32_t GetFrameType(ByteSpan data) const override;
    int32_t GetEncodeType() const override { return TZ_VIDEO_H264; }
    bool IsFrameStart(ByteSpan data) const override;
    bool IsNewFrame(ByteSpan data) const override;

    NalKind KindOf(uint8_t header) const override;
    ES_SPS_INFO ParseSPS(ByteSpan nal) override;
    ES_SLICE_INFO ParseSliceHeader(ByteSpan nal) const override;

    // The picture structure of the last slice in the data, or TZ_PICTURE_UNKNOWN.
    int32_t GetFieldType(ByteSpan data) const;

private:
    // Null until the first ParseFrameInfo; unique_ptr calls Avocet_Close only for a handle that is
    // not null.
    std::unique_ptr<CAvocet, decltype(&Avocet_Close)> m_handle{nullptr, Avocet_Close};
    H264::SliceLayout m_layout;
};

}  // namespace Korvane::Tessaro
