// RealMedia, big-endian: header chunks (see rmheader.h), a "DATA" chunk of packets, and index chunks. Stream
// 0 is taken for the video and stream 1 for the audio.
//
//     packet    0 u16 version   2 u16 length of all   4 u16 stream   6 u32 time   11 flags   12 payload
//
//     RealVideo payload   type (top 2 bits)
//                         a byte, unless the type is 3
//                         frame length, offset (2 or 4 bytes each) and a byte, unless the type is 1
//                         a piece of the frame: its last when the type is 2 or 3, all of it when 1
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/rm/rmheader.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

class CRMStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_RM; }
    void OnInputDropped(DropReason reason) override;

private:
    struct PacketHeader;

    // How far to move on; kWait for more input.
    using Step = size_t;
    static constexpr Step kWait = 0;

    size_t CutFrames(CLogicData& data) override;
    void OnParseBegin() override { m_frame.Recycle(); }

    Step ReadChunk(CLogicData& data, size_t position);
    Step ParsePacket(CLogicData& data, size_t position);
    Step FindPacket(CLogicData& data, size_t position);
    void ParseVideo(const PacketHeader& header, CByteReader payload);
    void ParseAudio(const PacketHeader& header, ByteSpan payload);

    RmStreams m_streams;
    bool m_headersDone = false;
    bool m_inStep = true;      // false after damage, until a packet is found again
    int64_t m_nextOffset = 0;  // of the next chunk or packet; behind a long chunk, beyond the buffer
    CDynamicBuffer m_frame;
    CFrameHelper m_frameHelper;
};

}  // namespace Korvane::Tessaro
