/*
 * Turns RTP packets into media frames: CutFrames takes the whole buffer as one packet, checks its
 * payload type, passes it to the container and emits the frame that comes back, if there is one.
 * The container exists only once SetParam has received "rtp_encode_type". FindParam maps names to
 * fields for SetParam and GetParam alike.
 */
#include "streamanalzyer/rtp/rtpstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr std::string_view kEncodeType = "rtp_encode_type";
constexpr std::string_view kPayloadType = "rtp_payload_type";
constexpr std::string_view kDiscardFlag = "rtp_discard_flag";

constexpr std::pair<std::string_view, int32_t RtpSettings::*> kSettings[] = {
    {"rtp_audio_sample", &RtpSettings::audioSampleRate},
    {"rtp_audio_channels", &RtpSettings::audioChannels},
    {"rtp_channel_count", &RtpSettings::channelCount},
    {"rtp_channel_id", &RtpSettings::channelId},
    {kDiscardFlag, &RtpSettings::discard},
};

}  // namespace

// The result may point into the container's settings, so it must not be kept across a change of
// container.
int32_t* CRTPStream::FindParam(std::string_view name)
{
    for (const auto& [settingName, field] : kSettings) {
        if (m_container && name == settingName) {
            return &(m_container->settings.*field);
        }
    }
    return name == kEncodeType ? &m_encodeType : name == kPayloadType ? &m_payloadType : nullptr;
}

bool CRTPStream::SetParam(std::string_view name, int64_t value)
{
    if (name == kEncodeType) {
        m_container = CreateRtpContainer(static_cast<int32_t>(value), m_buffer);
        m_container->ResetBuffer();
    }
    // An unknown name is ignored and still answers true. The discard flag is stored as 0 or 1: a
    // value of 5 becomes 1.
    if (int32_t* const param = FindParam(name)) {
        *param = name == kDiscardFlag ? value != 0 : static_cast<int32_t>(value);
    }
    return true;
}

bool CRTPStream::GetParam(std::string_view name, int64_t& value)
{
    if (const int32_t* const param = FindParam(name)) {
        value = *param;
    }
    return true;
}

void CRTPStream::OnInputDropped(DropReason /*reason*/)
{
    if (m_container) {
        m_container->ResetBuffer();
    }
}

size_t CRTPStream::CutFrames(CLogicData& data)
{
    const auto packet = ReadRtpPacket(data.GetData(0, data.Size()));
    // A refused packet is consumed whole; if it were kept, it would stand in front of the next
    // one.
    if (!packet || packet->payloadType != m_payloadType || !m_container) {
        NoteResult(TZ_ERR_NULL_PARAM);
        return data.Size();
    }
    if (!m_container->InputData(*packet)) {
        NoteResult(TZ_ERR_BUFFER_OVERFLOW);
    }
    if (const auto frame = m_container->OutputFrame(*packet)) {
        Emit(*frame);
    }
    return data.Size();
}

}  // namespace Korvane::Tessaro
