// What H.264 and SVAC have in common: NAL units that a raw stream parser groups by their slice headers.
#pragma once

#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

struct ES_SPS_INFO {
    int32_t width = 0;  // in whole macroblocks: 1080 lines are 1088
    int32_t height = 0;
    int32_t frameRate = 0;
    bool interlaced = false;
};

struct ES_SLICE_INFO {
    int32_t frameType = TZ_SUBTYPE_NONE;
    uint32_t firstMb = 0;
    uint32_t sliceType = 0;  // as coded
    uint32_t frameNum = 0;
    int32_t pictureStructure = TZ_PICTURE_FRAME;
    bool readable = true;  // false when the unit ends within these fields: then it begins no picture
};

enum class NalKind { kSlice, kSequenceHeader, kOther };

// A `nal` is given from its header byte on.
class CNalESParser : public CESParser {
public:
    virtual NalKind KindOf(uint8_t header) const = 0;

    // All 0 for a header that cannot be read. Slice headers are read by the last one that could.
    virtual ES_SPS_INFO ParseSPS(ByteSpan nal) = 0;

    virtual ES_SLICE_INFO ParseSliceHeader(ByteSpan nal) const = 0;
};

}  // namespace Korvane::Tessaro
