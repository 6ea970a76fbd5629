#include "fileanalzyer/kvpsfile.h"

namespace Korvane::Tessaro {

Result CKVPSFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    m_payload.Clear();
    const Result result = CFileParseBase::GetFrameByIndex(position, frame);
    if (result == TZ_SUCCESS) {
        StripPesHeaders(frame.frameType, DataOf(frame));
        SetBytes(frame, m_payload.IsEmpty() ? ByteSpan() : m_payload.View());
    }
    return result;
}

void CKVPSFile::StripPesHeaders(int32_t frameType, ByteSpan pack)
{
    const uint32_t wanted = frameType == TZ_FRAME_VIDEO ? kFirstVideoStreamCode : kFirstAudioStreamCode;
    for (CPackWalker walker(pack); const auto code = walker.Next();) {
        if (const auto pes = code == wanted ? walker.ReadDeclaredPes() : std::nullopt) {
            m_payload.Append(pes->payload);
        }
    }
}

}  // namespace Korvane::Tessaro
