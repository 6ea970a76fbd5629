// Damage that lies next to damage of the same kind is reported in one record with it. A stretch of garbage
// that looks like a frame every few bytes (a run of start codes, say) then costs one record and not one for
// every few bytes, so the records that a block queues grow with the good frames it holds.
#pragma once

#include <algorithm>

#include "base/frameinfo.h"
#include "base/logicdata.h"

namespace Korvane::Tessaro {

class CDamageRun {
public:
    // A record whose bytes hold no frame to hand on: a bad frame or header, a stray trailer, or video whose
    // headers do not parse. Whatever its kind, it loses nothing when it joins others of its status and kind.
    static bool IsDamage(const TZ_FRAME_INFO& frame)
    {
        return frame.valid == TZ_STATUS_BAD_FRAME || frame.valid == TZ_STATUS_STRAY_TRAILER ||
               frame.valid == TZ_STATUS_BAD_ES;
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
            frame.valid == m_frame.valid && frame.frameType == m_frame.frameType &&
            joined <= static_cast<int64_t>(kMaxFrameSize)) {
            m_frame.frameDataLen = static_cast<int32_t>(joined);
            m_joined = true;
            m_bodyIsData = m_bodyIsData && IsAllBody(frame);
            return;
        }
        Close(data, report);
        m_frame = frame;
        m_offset = offset;
        m_joined = false;
        m_bodyIsData = IsAllBody(frame);
    }

    // Reports the run, whose place the buffer is told; nothing when there is no run. A record that joined no
    // other goes out as it came; a longer run takes the fields of its first record and points at all its
    // bytes, which are its body too when they were so in each record. The next run begins anew.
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
        if (m_joined) {
            frame.frameData = data.GetData(start, length).data();
            frame.frameBody = frame.frameData;
            frame.frameBodyLen =
                m_bodyIsData ? frame.frameDataLen : std::min(frame.frameBodyLen, frame.frameDataLen);
        }
        data.SetFrameOffsets(start, start, start + length);
        report(frame);
    }

    // Forgets a run whose bytes were dropped.
    void Clear() { m_offset = -1; }

private:
    static bool IsAllBody(const TZ_FRAME_INFO& frame)
    {
        return frame.frameBody == frame.frameData && frame.frameBodyLen == frame.frameDataLen;
    }

    TZ_FRAME_INFO m_frame{};
    int64_t m_offset = -1;
    bool m_joined = false;
    bool m_bodyIsData = false;
};

}  // namespace Korvane::Tessaro
