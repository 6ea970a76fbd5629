// Hands RTP packets one by one to the depacketizer, and copies and exports every frame that it gathers.
#include "base/logicdata.h"
#include "fuzzexport.h"
#include "fuzzinput.h"
#include "streamanalzyer/rtp/rtpstream.h"

using namespace Korvane::Tessaro;

namespace {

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
    stream.SetParam("rtp_encode_type", Fuzz::kRtpEncodeTypes[data[0] % std::size(Fuzz::kRtpEncodeTypes)]);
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
