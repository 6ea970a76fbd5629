// The Hik program stream; mpeg2psdemux.h shows its packets. It may begin with a media header, little-endian:
//
//      0  "IMKH"
//      8  u16 system format
//     10  u16 video format
//     14  u8 audio channels
//     15  u8 audio bits
//     16  u32 audio rate
//     40  the stream
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/hik/mpeg2psdemux.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kHikMediaHeaderMagic = FourCC("IMKH");
inline constexpr size_t kHikMediaHeaderSize = 40;

class CHikPsStream final : public CStreamCutter, private IFrameCallBack {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_HIK_PS; }
    void OnInputDropped(DropReason /*reason*/) override { m_demux.OnInputDropped(); }

    // For a container that nests these frames: the record becomes that of the frame which its data holds, and
    // keeps that data. The body lasts until Recycle. False, and no change, for a B frame that is dropped.
    bool InputFrame(TZ_FRAME_INFO& frame);
    void Recycle() { m_demux.Recycle(); }

private:
    size_t CutFrames(CLogicData& data) override;
    void OnParseBegin() override { Recycle(); }
    void OnFrame(const TZ_FRAME_INFO& frame) override { Emit(Numbered(frame)); }

    bool FindHeader(CLogicData& data, size_t& position);
    TZ_FRAME_INFO Numbered(TZ_FRAME_INFO frame);

    bool m_headerFound = false;
    CMPEG2PSDemux m_demux;
    CFrameHelper m_frameHelper;
};

}  // namespace Korvane::Tessaro
