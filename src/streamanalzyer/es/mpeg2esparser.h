// MPEG-2 video (ISO/IEC 13818-2). Each part of a frame begins with 00 00 01 and its id:
//
//     [sequence header, sequence extension] [group] picture, picture coding extension, slices
#pragma once

#include "base/bitreader.h"
#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

namespace Mpeg2 {

enum UnitId : uint8_t {
    kPicture = 0x00,
    kFirstSlice = 0x01,
    kLastSlice = 0xAF,
    kUserData = 0xB2,
    kSequence = 0xB3,
    kExtension = 0xB5,
    kSequenceEnd = 0xB7,
    kGroup = 0xB8,
};

}  // namespace Mpeg2

class CMPEG2ESParser final : public CESParser {
public:
    // Besides kNotParsed, which stands for a size of 0 or for data that ends before a slice.
    static constexpr int kBadAspectRatio = -2;
    static constexpr int kBadFrameRate = -3;
    static constexpr int kMisplacedExtension = -4;

    // Sub-type and structure come from the picture coding extension, which MPEG-1 does not have.
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;
    int32_t GetFrameType(ByteSpan data) const override;
    int32_t GetEncodeType() const override { return TZ_VIDEO_MPEG2; }
    bool IsFrameStart(ByteSpan data) const override;

private:
    int ReadSequenceHeader(CBitReader bits);
    int ReadExtension(CBitReader bits, uint8_t previous, TZ_FRAME_INFO& frame);

    // Of the last valid sequence header.
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frameRate = 0;
};

}  // namespace Korvane::Tessaro
