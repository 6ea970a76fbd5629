// Damage that lies next to the damage before it is reported in one record with it. A stretch of garbage that
// looks like a frame every few bytes (a run of start codes, say) then costs one record and not one for every
// few bytes, so the records that a block queues grow with the good frames it holds.
#pragma once

#include <algorithm>

#include "base/frameinfo.h"
#include "base/logicdata.h"

namespace Korvane::Tessaro {

class CDamageRun {
public:
    // A bad record that describes no frame, only bytes passed over, loses nothing when it joins another.
    static bool IsDamage(const TZ_FRAME_INFO& frame)
    {
        return frame.valid == TZ_STATUS_BAD_FRAME && frame.frameType == TZ_FRAME_NONE;
    }

    // Adds the bad record of frameDataLen bytes at `start`. When it does not go on from the run, the run is
    // reported first, and a new one begins with it.
    template <typename Report>
    void Add(CLogicData& data, size_t start, const TZ_FRAME_INFO& frame, Report&& report)
    {
        const int64_t offset = data.OffsetOf(start);
        // No more than a frame may hold: a longer record could not be handed out.
        const int64_t joined = int64_t{m_frame.frameDataLen} + frame.frameDataLen;
        if (m_offset >= 0 && offset == m_offset + m_frame.frameDataLen && frame.frameDataLen >= 0 &&
            joined <= static_cast<int64_t>(kMaxFrameSize)) {
            m_frame.frameDataLen += frame.frameDataLen;
            return;
        }
        Close(data, report);
        m_frame = frame;
        m_offset = offset;
    }

    // Reports the run as one record that points at its bytes, whose place the buffer is told; nothing when
    // there is no run. The next one begins anew.
    template <typename Report>
    void Close(CLogicData& data, Report&& report)
    {
        if (m_offset < 0) {
            return;
        }
        const size_t start = data.PositionOf(m_offset);
        const auto length = static_cast<size_t>(m_frame.frameDataLen);
        m_offset = -1;
        TZ_FRAME_INFO frame = m_frame;
        frame.frameData = data.GetData(start, length).data();
        frame.frameBody = frame.frameData;
        frame.frameBodyLen = std::min(frame.frameBodyLen, frame.frameDataLen);
        data.SetFrameOffsets(start, start, start + length);
        report(frame);
    }

    // Forgets a run whose bytes were dropped.
    void Clear() { m_offset = -1; }

private:
    TZ_FRAME_INFO m_frame{};
    int64_t m_offset = -1;
};

}  // namespace Korvane::Tessaro
