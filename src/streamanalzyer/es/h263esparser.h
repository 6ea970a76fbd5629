// The picture headers of ITU-T H.263 and of its Sorenson variant, which FLV carries. In bits:
//
//     H.263     start code (22) temporal reference (8) flags (5) source format (3) type (1)
//     Sorenson  start code (17) version (5) temporal reference (8) size code (3) [width, height] type (2)
//
// Both parsers fill the record and still answer kNotParsed, and both give Sorenson's encode type.
#pragma once

#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

class CH263Family : public CESParser {
public:
    int32_t GetEncodeType() const override { return TZ_VIDEO_SORENSON; }
    bool IsFrameStart(ByteSpan data) const override;
};

class CFLV1ESParser final : public CH263Family {
public:
    // The sub-type is the picture type as coded: a disposable P picture reads as TZ_SUBTYPE_B.
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;

    // That of the frame parsed last.
    int32_t GetFrameType(ByteSpan /*data*/) const override { return m_lastPictureType; }

private:
    int32_t m_lastPictureType = TZ_SUBTYPE_NONE;
};

class CH263ESParser final : public CH263Family {
public:
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;
    int32_t GetFrameType(ByteSpan /*data*/) const override { return TZ_SUBTYPE_NONE; }
};

}  // namespace Korvane::Tessaro
