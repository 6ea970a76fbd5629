#include "fileanalzyer/starfile.h"

namespace Korvane::Tessaro {

Result CStarFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    const Result result = CFileParseBase::GetFrameByIndex(position, frame);
    const bool bodyWasBuilt = frame.streamType == TZ_STREAM_HIK_PS || frame.streamType == TZ_STREAM_LIYUAN;
    if (result == TZ_SUCCESS && bodyWasBuilt) {
        SetBody(frame, m_rereader.Body(frame.streamType, DataOf(frame), frame.frameBodyLen));
    }
    return result;
}

}  // namespace Korvane::Tessaro
