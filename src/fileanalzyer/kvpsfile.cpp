#include "fileanalzyer/kvpsfile.h"

namespace Korvane::Tessaro {

Result CKVPSFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    m_payload.Clear();
    const Result result = CFileParseBase::GetFrameByIndex(position, frame);
    if (result == TZ_SUCCESS) {
        StripPesHeaders(DataOf(frame));
        SetBytes(frame, m_payload.IsEmpty() ? ByteSpan() : m_payload.View());
    }
    return result;
}

void CKVPSFile::StripPesHeaders(ByteSpan pack)
{
    for (CPackWalker walker(pack); const auto code = walker.Next();) {
        if (IsKVPSMediaCode(*code)) {
            const auto pes = walker.ReadDeclaredPes();
            if (!pes) {
                break;
            }
            m_payload.Append(pes->payload);
        }
    }
}

}  // namespace Korvane::Tessaro
