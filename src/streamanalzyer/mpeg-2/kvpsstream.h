// KVPS: a program stream with one frame to a pack, video under the stream id E0 and audio under C0. A map
// comes before each key frame, and its entries for these two begin with a descriptor of 20 bytes, big-endian
// but for the date:
//
//          video                      audio
//      0   tag, length, "KVES"        tag, length, "KVES"
//      6   u16 codec code             u16 encode type
//      8   u16 width + bias           u32 sample rate + bias
//     10   u16 height + bias
//     12   u16 rate numerator         u16 bits per sample + bias
//     14   u16 rate denominator       u16 channels + bias
//     16   u32 packed date            u32 packed date
#pragma once

#include "base/datetime.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/mpeg-2/pack.h"

namespace Korvane::Tessaro {

inline constexpr uint16_t kKVPSBias = 0x1000;

// Whether a packet is a PES of the video or the audio, whose payloads make a frame's body: those of both
// when a pack holds both.
constexpr bool IsKVPSMediaCode(uint32_t code)
{
    return code == kFirstVideoStreamCode || code == kFirstAudioStreamCode;
}

class CKVPSStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_KVPS; }

private:
    // The video or the audio.
    struct Track {
        // Runs the clock on by the time since the last frame, and gives the frame its times.
        void Stamp(TZ_FRAME_INFO& frame);

        TZ_FRAME_INFO format{};  // what the last descriptor said
        DATE_TIME_INFO clock;
        uint32_t pts = 0;  // at 45 kHz
        uint32_t previousPts = 0;
    };

    size_t CutFrames(CLogicData& data) override;
    void OnParseBegin() override { m_payload.Recycle(); }

    TZ_FRAME_INFO ParsePack(ByteSpan pack);
    void ParseMap(ByteSpan packet);
    void ParsePes(const PesPacket& pes, Track& track);
    TZ_FRAME_INFO DescribeVideo();
    TZ_FRAME_INFO DescribeAudio();

    CPackCutter m_cutter;
    CDynamicBuffer m_payload;
    CFrameHelper m_frameHelper;
    Track m_video;
    Track m_audio;
    bool m_keyFramePending = false;
};

}  // namespace Korvane::Tessaro
