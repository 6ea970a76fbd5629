// Hands RTP packets one by one to the depacketizer, and copies and exports every frame that it gathers.
#include "base/logicdata.h"
#include "fuzzexport.h"
#include "fuzzinput.h"
#include "streamanalzyer/rtp/rtpstream.h"

using namespace Korvane::Tessaro;

namespace {

// A container of each kind, and one that has none of its own.
constexpr int32_t kEncodeTypes[] = {TZ_VIDEO_MPEG4, TZ_VIDEO_H264,  TZ_VIDEO_H264_ALT, TZ_VIDEO_JPEG,
                                    TZ_AUDIO_G711A, TZ_AUDIO_G711U, TZ_AUDIO_AAC,      TZ_AUDIO_PCM16,
                                    TZ_AUDIO_G722,  TZ_AUDIO_AMR,   TZ_VIDEO_H265};

class CExporter final : public IFrameCallBack {
    void OnFrame(const TZ_FRAME_INFO& frame) override { (void)Fuzz::Export(frame); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Fuzz::kRtpHeaderSize) {
        return 0;
    }
    CRTPStream stream;
    stream.SetParam("rtp_encode_type", kEncodeTypes[data[0] % std::size(kEncodeTypes)]);
    stream.SetParam("rtp_payload_type", Fuzz::kRtpFirstPayloadType + (data[1] & Fuzz::kRtpPayloadTypeBits));
    stream.SetParam("rtp_discard_flag", (data[1] & Fuzz::kRtpDiscardBit) != 0);
    stream.SetParam("rtp_audio_sample", 8000);
    stream.SetParam("rtp_audio_channels", 1);
    CExporter exporter;
    CLogicData packet;
    for (ByteSpan rest(data + Fuzz::kRtpHeaderSize, size - Fuzz::kRtpHeaderSize); rest.size() >= 2;) {
        const size_t length = std::min<size_t>(rest[0] << 8 | rest[1], rest.size() - 2);
        // Each packet is an allocation of its own, so that a read past its end is seen.
        const Test::Bytes bytes(rest.begin() + 2, rest.begin() + 2 + static_cast<ptrdiff_t>(length));
        packet.SetData(bytes);
        (void)stream.ParseData(packet, exporter);
        rest = rest.subspan(2 + length);
    }
    return 0;
}
