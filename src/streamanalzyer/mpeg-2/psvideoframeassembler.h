#pragma once

#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/istreamanalzyer.h"

namespace Korvane::Tessaro {

// MPEG-4 or H.264, when a program stream's video payload shows either; none otherwise. Detection takes it as
// the program stream does.
ESCodec CodecOfPayload(ByteSpan payload);

// Joins the video payloads of a program stream into frames of H.264, MPEG-4 or SVAC. A frame ends before the
// payload that begins the next one, and the two fields of a picture make one frame.
class CPSVideoFrameAssembler {
public:
    explicit CPSVideoFrameAssembler(IFrameCallBack& sink) : m_sink(sink) {}

    // TZ_ENCODE_NONE has the codec told from the data. Once there is a parser, it stays.
    void SetCodec(int32_t encodeType) { m_codec = encodeType; }

    // `timeStamp` is the packet's own, when it has one. It belongs to the first frame that begins in the
    // packet (ISO/IEC 13818-1, 2.4.3.7), also when the packet holds no more of that frame than the first
    // bytes of its start code; a packet in which no frame begins gives it to the pending frame if that has
    // none. Other frames take the last time stamp seen. Without a parser the bytes are dropped.
    // TZ_ERR_BUFFER_OVERFLOW when they made their frame too large.
    Result Input(ByteSpan payload, std::optional<int32_t> timeStamp);

    // Hands out whatever is pending.
    void Flush();

    // Drops the pending frame, and the rest of it that is still to come.
    void DropFrame();

    // Ends the life of the frames handed out.
    void Recycle() { m_pending.Recycle(); }

    // That of the parser; none while there is none.
    int32_t GetCodec() const { return m_esParser ? m_esParser->GetEncodeType() : TZ_ENCODE_NONE; }

private:
    void EnterPacket(std::optional<int32_t> timeStamp);
    Result InputPiece(ByteSpan payload, bool beginsFrame);
    Result CutStraddlingPictureStart(ByteSpan payload);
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
    int32_t m_timeStamp = 0;  // of the pending frame
    bool m_hasOwnTime = false;
    int32_t m_lastTime = 0;
    std::optional<int32_t> m_packetTime;  // until a frame takes it
    bool m_hasFirstField = false;
    bool m_skipping = false;
    bool m_holdsVop = false;  // MPEG-4: the last picture begun has its VOP
};

}  // namespace Korvane::Tessaro
