#pragma once

#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/istreamanalzyer.h"

namespace Korvane::Tessaro {

// Joins the video payloads of a program stream into frames of H.264, MPEG-4 or SVAC. A frame ends before the
// payload that begins the next one, and the two fields of a picture make one frame.
class CPSVideoFrameAssembler {
public:
    explicit CPSVideoFrameAssembler(IFrameCallBack& sink) : m_sink(sink) {}

    // TZ_ENCODE_NONE has the codec told from the data. Once there is a parser, it stays.
    void SetCodec(int32_t encodeType) { m_codec = encodeType; }

    // A frame takes the time stamp of the payload that it begins in. Without a parser the bytes are dropped.
    // TZ_ERR_BUFFER_OVERFLOW when they made their frame too large.
    Result Input(ByteSpan payload, int32_t timeStamp);

    // Hands out whatever is pending.
    void Flush();

    // Drops the pending frame, and the rest of it that is still to come.
    void DropFrame();

    // Ends the life of the frames handed out.
    void Recycle() { m_pending.Recycle(); }

private:
    Result InputPiece(ByteSpan payload, bool beginsFrame, int32_t timeStamp);
    size_t StraddlingPictureStart(ByteSpan payload) const;
    bool HasParser(ByteSpan payload);
    bool BeginsFrame(ByteSpan payload) const;
    void EndPicture();
    TZ_FRAME_INFO DescribePending();
    void HandOut(TZ_FRAME_INFO frame);

    IFrameCallBack& m_sink;
    int32_t m_codec = TZ_ENCODE_NONE;
    std::unique_ptr<CESParser> m_esParser;
    CFrameHelper m_frameHelper;

    CDynamicBuffer m_pending;
    CPictureWatch m_watch;
    int32_t m_timeStamp = 0;
    bool m_hasFirstField = false;
    bool m_skipping = false;
    bool m_holdsVop = false;  // MPEG-4: the last picture begun has its VOP
};

}  // namespace Korvane::Tessaro
