// An IFV recording that arrives as a stream is cut as raw H.264: its own structures travel inside the frames.
#pragma once

#include "streamanalzyer/raw/rawnalstream.h"

namespace Korvane::Tessaro {

class CIfvStream final : public IStreamAnalzyer {
public:
    Result ParseData(CLogicData& data, IFrameCallBack& sink) override
    {
        return m_video.ParseData(data, sink);
    }
    void OnInputDropped(DropReason reason) override { m_video.OnInputDropped(reason); }

    // No host sees this code: a handle answers TZ_STREAM_IFV, and the frames carry TZ_STREAM_H264.
    int32_t GetStreamType() const override { return TZ_STREAM_HUANGHE; }

private:
    CRawH264Stream m_video;
};

}  // namespace Korvane::Tessaro
