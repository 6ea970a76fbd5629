// The H3c stream, little-endian. An audio frame is one part; an H.264 frame is the payloads of several.
//
//      0  57 13 00 00
//     12  u8, bit 7: the last part of a video frame
//     17  u8 kind: 0 is audio, 6 is video; any other is passed over
//     18  u16 length of the payload
//     24  payload
#pragma once

#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CH3cStream final : public CStreamParseBase {
public:
    static constexpr uint32_t kSync = 0x57130000;

    int32_t GetStreamType() const override { return TZ_STREAM_H3C; }
    void OnInputDropped(DropReason reason) override;

private:
    void OnParseBegin() override { m_frame.Recycle(); }
    bool IsStartCode(uint32_t word) const override { return word == kSync; }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void OnFrameParsed(TZ_FRAME_INFO& part) override;

    void EmitAudio(TZ_FRAME_INFO& part);
    void AddVideoPart(TZ_FRAME_INFO& part);

    CH264ESParser m_parser;
    CFrameHelper m_frameHelper;
    CDynamicBuffer m_frame;
    bool m_isLastPart = false;
    bool m_frameIsLost = false;  // its remaining parts are passed over
};

}  // namespace Korvane::Tessaro
