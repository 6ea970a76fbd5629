#pragma once

#include "streamanalzyer/rtp/rtpcontainer.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

// The RTP depacketizer. Each call takes exactly one packet, once "rtp_encode_type" and "rtp_payload_type"
// have said what to expect; any other packet gives TZ_ERR_NULL_PARAM. No factory creates it.
class CRTPStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_RTP; }

    // "rtp_encode_type" starts afresh, and so comes before the parameters of RtpSettings.
    bool SetParam(std::string_view name, int64_t value) override;
    bool GetParam(std::string_view name, int64_t& value) override;

    void OnInputDropped(DropReason reason) override;

private:
    size_t CutFrames(CLogicData& data) override;
    void OnParseBegin() override { m_buffer.Recycle(); }

    // Null for an unknown name, and for a setting while there is no container.
    int32_t* FindParam(std::string_view name);

    int32_t m_payloadType = 0;
    int32_t m_encodeType = 0;
    CDynamicBuffer m_buffer;
    std::unique_ptr<CRTPMediaContainer> m_container;
};

}  // namespace Korvane::Tessaro
