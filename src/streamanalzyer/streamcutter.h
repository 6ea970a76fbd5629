#pragma once

#include "base/framecopylist.h"
#include "streamanalzyer/istreamanalzyer.h"

namespace Korvane::Tessaro {

// The base of every stream parser: the course of a call, the bound on what may wait for a frame's end, and
// the way on after a failed allocation. A format supplies CutFrames, or derives from CStreamParseBase.
class CStreamCutter : public IStreamAnalzyer {
public:
    Result ParseData(CLogicData& data, IFrameCallBack& sink) final;

protected:
    // Reports the frames that the buffer completes, and returns the position from which its bytes are still
    // needed. Before each Emit, a format with a file analyzer calls SetFrameOffsets on the buffer.
    virtual size_t CutFrames(CLogicData& data) = 0;

    // The frames of the last call have expired: the time to recycle assembly buffers.
    virtual void OnParseBegin() {}

    // ParseData without expiring anything, for FlushData to run over a block given with AddData.
    Result ContinueParse(CLogicData& data, IFrameCallBack& sink);

    // Hands a record to the sink. One too large to be a frame is dropped, and the call answers so.
    void Emit(const TZ_FRAME_INFO& frame);

    // Appends to a frame that is being assembled. When that would make it too large, the frame is dropped,
    // the call will answer so and the result is false: the caller skips what remains of that frame.
    bool Assemble(CDynamicBuffer& frame, ByteSpan bytes)
    {
        if (bytes.size() > kMaxFrameSize - frame.GetSize()) {
            frame.Truncate(0);
            NoteResult(TZ_ERR_BUFFER_OVERFLOW);
            return false;
        }
        frame.Append(bytes);
        return true;
    }

    // The call answers the first failure noted, its own or a nested parser's.
    void NoteResult(Result result) { m_result = m_result == TZ_SUCCESS ? result : m_result; }

    // Room for frames that do not stand in the input as they are handed out. Lasts until the next call.
    CFrameCopyList& FrameCopies() { return m_frameCopies; }

private:
    IFrameCallBack* m_sink = nullptr;
    Result m_result = TZ_SUCCESS;
    CFrameCopyList m_frameCopies;
};

}  // namespace Korvane::Tessaro
