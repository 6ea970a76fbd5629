// FLV: a file header, then tags (see flvtag.h), each audio or video tag one frame. Tags are searched for, so
// the file header needs no reading and a stream may begin anywhere.
#pragma once

#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/flv/flvtag.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

class CFlvStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_FLV; }

    // While a frame is being reported, the configuration that it was built with.
    const FlvCodecConfig& Config() const { return m_config; }

private:
    size_t CutFrames(CLogicData& data) override;

    void ParseTag(CLogicData& data, size_t start, const FlvTagHeader& header);
    void ParseVideoTag(const FlvPacket& packet, TZ_FRAME_INFO& frame);
    void ParseAudioTag(const FlvPacket& packet, TZ_FRAME_INFO& frame);
    void ParseAvcConfig(ByteSpan record);
    CESParser& EsParser(int32_t encodeType);

    FlvCodecConfig m_config;
    std::unique_ptr<CESParser> m_esParser;
    CFrameHelper m_frameHelper;

    // The bytes of parameter sets that this call may still put in front of key frames. Without a bound, a
    // huge set and a block of tiny key frames would take gigabytes.
    size_t m_allowance = 0;
};

}  // namespace Korvane::Tessaro
