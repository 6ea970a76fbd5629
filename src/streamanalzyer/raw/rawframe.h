// What the parsers of video without a container share.
#pragma once

#include "base/frameinfo.h"
#include "base/logicdata.h"

namespace Korvane::Tessaro {

// A raw frame has no header: all of its bytes are its body.
inline void DescribeRawFrame(TZ_FRAME_INFO& frame, ByteSpan bytes, int32_t streamType, int32_t encodeType)
{
    frame.frameType = TZ_FRAME_VIDEO;
    frame.streamType = streamType;
    frame.encodeType = encodeType;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    SetBytes(frame, bytes);
}

// Where the NAL unit begins whose 00 00 01 stands at `prefix`: a zero before it belongs to its start code.
inline size_t NalStart(const CLogicData& data, size_t prefix)
{
    return prefix > 0 && data.ByteAt(prefix - 1) == 0 ? prefix - 1 : prefix;
}

}  // namespace Korvane::Tessaro
