// The KVPT format: audio frames of the short form, and MPEG-4 Part 2 pictures.
//
//     0  "KVPT"
//     4  u32 length of the payload, little-endian
//     8  payload
#pragma once

#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/kvold/kvoldparser.h"

namespace Korvane::Tessaro {

class CKVPTStream final : public CKVOldParser {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_KVPT; }

private:
    bool IsStartCode(uint32_t word) const override { return word == kKVPTCode || word == kPureAudioCode; }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    bool ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    void ParseMpeg4Info(TZ_FRAME_INFO& frame);

    CMPEG4ESParser m_mpeg4Parser;
};

}  // namespace Korvane::Tessaro
