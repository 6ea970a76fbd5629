// The MPEG-2 program stream (ISO/IEC 13818-1, 2.5): packs of PES packets, and a map that tells what each
// stream id carries. Each audio payload is a frame; video payloads are joined into frames.
#pragma once

#include "streamanalzyer/mpeg-2/pack.h"
#include "streamanalzyer/mpeg-2/psvideoframeassembler.h"
#include "streamanalzyer/mpeg-2/streammap.h"
#include "streamanalzyer/mpegaudio.h"

namespace Korvane::Tessaro {

class CPSStream final : public CPackStream, private IFrameCallBack {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_PS; }
    Result FlushData(CLogicData& data, IFrameCallBack& sink) override;
    void OnInputDropped(DropReason reason) override;

private:
    void OnParseBegin() override { m_videoAssembler.Recycle(); }
    void ParsePack(ByteSpan pack) override;
    // Muxers that write a pack header only every few hundred kilobytes leave many packets before it.
    bool ReadsPacketsBeforeTheFirstPack() const override { return true; }

    // False ends the walk of the pack.
    bool ParsePacket(uint32_t code, CPackWalker& walker);
    bool ParseMap(ByteSpan packet);
    bool EmitAudioPes(uint32_t code, const std::optional<PesPacket>& pes);
    bool ParseVideoPes(const std::optional<PesPacket>& pes);

    // These also take over the codec that the map gives the stream.
    bool IsAudioStreamId(uint32_t code);
    bool IsVideoStreamId(uint32_t code);

    // A frame from the assembler.
    void OnFrame(const TZ_FRAME_INFO& assembled) override;

    // By stream id. An id keeps the first type that a map gave it.
    std::array<std::optional<uint8_t>, 256> m_streamTypes;
    bool m_psmSeen = false;
    int32_t m_audioEncodeType = kUnknownAudioCodec;
    int32_t m_videoEncodeType = TZ_ENCODE_NONE;
    // By stream id from C0 on, the ids that can be audio.
    std::array<CMpegAudioLabel, 0x40> m_audioLabels;

    uint32_t m_audioSeq = 1;
    uint32_t m_lastDecodeTime = 0;
    std::optional<int32_t> m_rate;
    CPSVideoFrameAssembler m_videoAssembler{*this};
};

}  // namespace Korvane::Tessaro
