// Frames that one container holds in the format of another: Hik PS, Hik private or Liyuan, named by their
// stream types. The record's data is the nested frame as stored, and stays so.
#pragma once

#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/hik/hikpsstream.h"

namespace Korvane::Tessaro {

// TZ_STREAM_HIK_PS or TZ_STREAM_HIK_PRIVATE by a frame's first word; else TZ_STREAM_UNKNOWN.
int32_t DetectHikKind(ByteSpan frame);

// Takes the frames in their order, since later ones rely on the headers in earlier ones.
class CNestedFrameParser {
public:
    // Describes the frame and gives it its body, which lasts until Recycle; for any other format it does
    // nothing. False for a frame that is not to be reported.
    bool Unwrap(int32_t format, TZ_FRAME_INFO& frame);

    void Recycle();

private:
    CHikPsStream m_hikPs;
    CHikPrivateStream m_hikPrivate;
    CDynamicBuffer m_liyuanBodies;
};

// Makes the body of an indexed frame again, from its stored bytes and the length that Unwrap gave the body.
// It needs no other frame: the rest of the record is in the index.
class CNestedFrameRereader {
public:
    // The result lies in `stored`, or lasts until the next call. For any other format it is `stored`.
    ByteSpan Body(int32_t format, ByteSpan stored, int32_t indexedBodyLength);

private:
    CMPEG2PSDemux m_hikPs;
    CDynamicBuffer m_liyuanBody;
};

}  // namespace Korvane::Tessaro
