#include "streamanalzyer/mpeg-2/psvideoframeassembler.h"

#include "streamanalzyer/es/mpeg4esparser.h"

namespace Korvane::Tessaro {

Result CPSVideoFrameAssembler::Input(ByteSpan payload, int32_t timeStamp)
{
    if (!HasParser(payload) || (m_skipping && !BeginsFrame(payload))) {
        return TZ_SUCCESS;
    }
    m_skipping = false;
    if (!m_pending.IsEmpty() && m_watch.HoldsPicture(*m_esParser, m_pending.View()) && BeginsFrame(payload)) {
        EndPicture();
    }
    if (payload.size() > kMaxFrameSize - m_pending.GetSize()) {
        DropFrame();
        return TZ_ERR_BUFFER_OVERFLOW;
    }
    if (m_pending.IsEmpty()) {
        m_timeStamp = timeStamp;
        m_hasFirstField = false;
        m_watch.Restart();
    }
    m_pending.Append(payload);
    return TZ_SUCCESS;
}

void CPSVideoFrameAssembler::Flush()
{
    if (!m_pending.IsEmpty()) {
        HandOut(DescribePending());
    }
}

void CPSVideoFrameAssembler::DropFrame()
{
    m_pending.Truncate(0);
    m_skipping = true;
}

bool CPSVideoFrameAssembler::HasParser(ByteSpan payload)
{
    if (!m_esParser && m_codec == TZ_ENCODE_NONE) {
        m_esParser = CreateDetectedESParser(payload);
    } else if (!m_esParser && m_codec == TZ_VIDEO_SVAC) {
        m_esParser = CreateESParser(m_codec);
    }
    return m_esParser != nullptr;
}

bool CPSVideoFrameAssembler::BeginsFrame(ByteSpan payload) const
{
    if (m_esParser->GetEncodeType() != TZ_VIDEO_MPEG4) {
        return m_esParser->IsNewFrame(payload);
    }
    const uint32_t code = CByteReader(payload).U32BE();
    return code == StartCode(Mpeg4::kSequence) || code == StartCode(Mpeg4::kVop);
}

// A first field waits for one more picture, whatever that turns out to be.
void CPSVideoFrameAssembler::EndPicture()
{
    const TZ_FRAME_INFO frame = DescribePending();
    const bool isField =
        frame.pictureStructure == TZ_PICTURE_TOP_FIELD || frame.pictureStructure == TZ_PICTURE_BOTTOM_FIELD;
    if (isField && !m_hasFirstField) {
        m_hasFirstField = true;
        m_watch.Restart(m_pending.GetSize());
    } else {
        HandOut(frame);
    }
}

TZ_FRAME_INFO CPSVideoFrameAssembler::DescribePending()
{
    TZ_FRAME_INFO frame = m_esParser->DescribeVideo(m_pending.View());
    frame.timeStamp = m_timeStamp;
    return frame;
}

void CPSVideoFrameAssembler::HandOut(TZ_FRAME_INFO frame)
{
    SetBytes(frame, m_pending.Take());
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    m_frameHelper.ApplyKeyFrameInfo(frame);
    m_sink.OnFrame(frame);
}

}  // namespace Korvane::Tessaro
