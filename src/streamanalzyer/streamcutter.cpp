/*
 * Runs one parsing call for any format: CutFrames says from where bytes are still needed, the rest
 * is consumed, and failures are gathered in m_result. Frame copies expire in ParseData but not in
 * ContinueParse.
 */
#include "streamanalzyer/streamcutter.h"

#include "base/error.h"

namespace Korvane::Tessaro {

Result CStreamCutter::ParseData(CLogicData& data, IFrameCallBack& sink)
{
    m_frameCopies.Clear();
    OnParseBegin();
    return ContinueParse(data, sink);
}

Result CStreamCutter::ContinueParse(CLogicData& data, IFrameCallBack& sink)
{
    m_sink = &sink;
    m_result = TZ_SUCCESS;
    const Result kept = CatchOutOfMemory([&] {
        const size_t needed = data.IsAwaiting() ? 0 : std::min(CutFrames(data), data.Size());
        // What waits for its end may not exceed one frame, or input without an end would grow the
        // buffer forever.
        if (data.Size() - needed > kMaxFrameSize) {
            return TZ_ERR_BUFFER_OVERFLOW;
        }
        data.Consume(needed);
        return TZ_SUCCESS;
    });
    if (kept != TZ_SUCCESS) {
        data.DropAll();
        OnInputDropped(DropReason::kFailed);
        NoteResult(kept);
    }
    return m_result;
}

void CStreamCutter::Emit(const TZ_FRAME_INFO& frame)
{
    // The casts turn a negative length into a huge one, -1 into 4294967295, so one test refuses
    // both.
    if (static_cast<uint32_t>(frame.frameDataLen) > kMaxFrameSize ||
        static_cast<uint32_t>(frame.frameBodyLen) > kMaxFrameSize) {
        NoteResult(TZ_ERR_BUFFER_OVERFLOW);
    } else {
        m_sink->OnFrame(frame);
    }
}

}  // namespace Korvane::Tessaro
