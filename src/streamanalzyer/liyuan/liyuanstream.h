// The Liyuan stream of H.264 frames, little-endian:
//
//      0  "NWJK"
//      4  u32 length of the payload
//     11  u8 kind; 0x40 is video
//     12  the length word of the first NAL unit
//     16  payload: NAL units with long start codes, each further one behind a length word of four bytes
//      .  "nwjk"
#pragma once

#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kLiyuanHeaderMagic = FourCC("NWJK");
inline constexpr uint32_t kLiyuanTrailerMagic = FourCC("nwjk");
inline constexpr size_t kLiyuanHeaderSize = 16;
inline constexpr uint8_t kLiyuanVideoKind = 0x40;

// The parameter sets and slices found in `frame` at `from` or later, joined without their length words. A
// unit whose length is 0, or is not inside the frame, is left out. The result is taken from `storage`.
ByteSpan RebuildLiyuanNalus(ByteSpan frame, CDynamicBuffer& storage, size_t from = 0);

class CLiyuanStream final : public CStreamParseBase {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_LIYUAN; }

private:
    void OnParseBegin() override { m_bodies.Clear(); }
    bool IsStartCode(uint32_t word) const override { return word == kLiyuanHeaderMagic; }

    // A bad frame ends where the next one begins, so that it covers what the scan passes over and takes in no
    // frame behind it.
    bool IsEndCode(uint32_t word) const override { return word == kLiyuanHeaderMagic; }

    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    // A frame in which no unit fits keeps its length.
    bool FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override
    {
        return frame.frameData || CStreamParseBase::FindFrameEnd(data, start, frame);
    }

    void DescribePicture(TZ_FRAME_INFO& frame);

    size_t m_payloadLength = 0;
    CH264ESParser m_esParser;
    CFrameHelper m_frameHelper;
    CDynamicBuffer m_bodies;
};

}  // namespace Korvane::Tessaro
