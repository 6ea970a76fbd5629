// The containers for each kind of RTP payload.
#include <utility>

#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/lengthprefix.h"
#include "streamanalzyer/rtp/rtpcontainer.h"

namespace Korvane::Tessaro {
namespace {

void DescribeVideo(CESParser& parser, TZ_FRAME_INFO& frame)
{
    frame.frameType = TZ_FRAME_VIDEO;
    parser.ParseFrameInfo(BodyOf(frame), frame);
    frame.frameSubType = parser.GetFrameType(BodyOf(frame));
    frame.encodeType = parser.GetEncodeType();
}

// RFC 3016: the payloads are the elementary stream.
class CRTPVideoMpeg4Container final : public CRTPMediaContainer {
public:
    using CRTPMediaContainer::CRTPMediaContainer;

private:
    void Describe(TZ_FRAME_INFO& frame, uint32_t /*ticks*/) override { DescribeVideo(m_parser, frame); }

    CMPEG4ESParser m_parser;
};

// RFC 6184, non-interleaved mode: a payload is one NAL unit, an FU-A fragment of one, or a STAP-A of several.
class CRTPVideoH264Container final : public CRTPMediaContainer {
public:
    using CRTPMediaContainer::CRTPMediaContainer;

    void ResetBuffer() override
    {
        CRTPMediaContainer::ResetBuffer();
        m_sliceSeen = false;
        m_inFragments = false;
    }

private:
    static constexpr uint8_t kAggregationType = 24;
    static constexpr uint8_t kFragmentType = 28;
    static constexpr uint8_t kTypeMask = 0x1F;
    static constexpr uint8_t kFirstFragmentFlag = 0x80;
    static constexpr uint8_t kLastFragmentFlag = 0x40;
    static constexpr uint32_t kTicksPerMillisecond = 90;

    void AddPayload(ByteSpan payload) override
    {
        CByteReader reader(payload);
        const uint8_t header = reader.U8();
        if (H264::TypeOf(header) == kAggregationType) {
            // Each unit stands behind a u16 size; one that runs past the packet ends the walk.
            for (ByteSpan unit; !(unit = reader.Bytes(reader.U16BE())).empty();) {
                BeginUnit(unit[0]);
                Buffer().Append(unit.subspan(1));
            }
            return;
        }
        if (H264::TypeOf(header) != kFragmentType) {
            BeginUnit(header);
        } else if (!AddFragment(header, reader.U8())) {
            return;
        }
        Buffer().Append(reader.Rest());
    }

    // A fragment goes on from where the one before it ended. Without the first fragment, which brings the
    // unit's header, the rest of the unit cannot be placed and is left out.
    bool AddFragment(uint8_t indicator, uint8_t fragment)
    {
        if (fragment & kFirstFragmentFlag) {
            BeginUnit(static_cast<uint8_t>((indicator & ~kTypeMask) | (fragment & kTypeMask)));
        } else if (!m_inFragments) {
            MarkDamaged();
            return false;
        }
        m_inFragments = (fragment & kLastFragmentFlag) == 0;
        return true;
    }

    // A unit that begins while another is still in fragments ends that one short.
    void BeginUnit(uint8_t header)
    {
        if (std::exchange(m_inFragments, false)) {
            MarkDamaged();
        }
        Buffer().Append(kLongStartCode);
        Buffer().Append({&header, 1});
        m_sliceSeen |= H264::IsSlice(header);
    }

    bool HoldsFrame() override { return m_sliceSeen; }

    void Describe(TZ_FRAME_INFO& frame, uint32_t ticks) override
    {
        DescribeVideo(m_parser, frame);
        frame.timeStamp = static_cast<int32_t>(ticks / kTicksPerMillisecond);
    }

    CH264ESParser m_parser;
    bool m_sliceSeen = false;
    bool m_inFragments = false;  // the last fragment of a unit is still to come
};

// The payloads are a whole JPEG image with its markers (ITU-T T.81, B.1), not the form of RFC 2435.
class CRTPVideoJpegContainer final : public CRTPMediaContainer {
public:
    using CRTPMediaContainer::CRTPMediaContainer;

    void ResetBuffer() override
    {
        CRTPMediaContainer::ResetBuffer();
        m_segment = 0;
    }

private:
    static constexpr uint8_t kMarkerPrefix = 0xFF;
    static constexpr uint8_t kBaselineFrame = 0xC0;
    static constexpr uint8_t kFirstRestart = 0xD0;
    static constexpr uint8_t kEndOfImage = 0xD9;
    static constexpr size_t kMarkerSize = 2;
    static constexpr size_t kHeightOffset = 5;
    static constexpr size_t kFrameHeaderSize = 9;

    static bool HasSegment(uint8_t marker)
    {
        return marker >= kBaselineFrame && marker != kMarkerPrefix &&
               (marker < kFirstRestart || marker > kEndOfImage);
    }

    // Walks on to the baseline frame header.
    bool HoldsFrame() override
    {
        while (m_segment + kFrameHeaderSize <= Buffer().GetSize()) {
            CByteReader reader(Buffer().View().subspan(m_segment));
            const uint8_t marker = reader.U8() == kMarkerPrefix ? reader.U8() : 0;
            if (marker == kBaselineFrame) {
                return true;
            }
            m_segment += HasSegment(marker) ? kMarkerSize + reader.U16BE() : 1;
        }
        return false;
    }

    bool IsSequenced() const override { return false; }

    void Describe(TZ_FRAME_INFO& frame, uint32_t /*ticks*/) override
    {
        CByteReader reader(BodyOf(frame));
        frame.frameType = TZ_FRAME_VIDEO;
        frame.frameSubType = TZ_SUBTYPE_STILL;
        frame.encodeType = TZ_VIDEO_JPEG;
        frame.height = reader.At(m_segment + kHeightOffset).U16BE();
        frame.width = reader.U16BE();
    }

    size_t m_segment = 0;  // how far the walk has come
};

// Every packet is a frame.
class CRTPAudioContainer final : public CRTPMediaContainer {
public:
    CRTPAudioContainer(CDynamicBuffer& buffer, int32_t encodeType)
        : CRTPMediaContainer(buffer), m_encodeType(encodeType)
    {
    }

private:
    bool EndsFrame(const RtpPacket& /*packet*/) const override { return true; }

    void Describe(TZ_FRAME_INFO& frame, uint32_t ticks) override
    {
        const int32_t rate = settings.audioSampleRate;
        frame.frameType = TZ_FRAME_AUDIO;
        frame.encodeType = m_encodeType;
        frame.samplesPerSec = rate;
        frame.channels = settings.audioChannels;
        frame.maTotalChannels = static_cast<uint8_t>(settings.channelCount);
        frame.timeStamp = rate > 0 ? static_cast<int32_t>(int64_t{ticks} * 1000 / rate) : 0;
    }

    int32_t m_encodeType;
};

class CRTPOthersContainer final : public CRTPMediaContainer {
public:
    using CRTPMediaContainer::CRTPMediaContainer;

private:
    void Describe(TZ_FRAME_INFO& frame, uint32_t /*ticks*/) override { frame.frameType = TZ_FRAME_DATA; }
};

// The codes that video and audio share count as audio.
bool IsAudio(int32_t encodeType)
{
    return (encodeType >= TZ_AUDIO_PCM8 && encodeType <= TZ_AUDIO_PCM16) || encodeType == TZ_AUDIO_G711U ||
           (encodeType >= TZ_AUDIO_G723 && encodeType <= TZ_AUDIO_MP3);
}

}  // namespace

std::unique_ptr<CRTPMediaContainer> CreateRtpContainer(int32_t encodeType, CDynamicBuffer& buffer)
{
    if (IsAudio(encodeType)) {
        return std::make_unique<CRTPAudioContainer>(buffer, encodeType);
    }
    switch (encodeType) {
        case TZ_VIDEO_MPEG4: return std::make_unique<CRTPVideoMpeg4Container>(buffer);
        case TZ_VIDEO_H264:
        case TZ_VIDEO_H264_ALT: return std::make_unique<CRTPVideoH264Container>(buffer);
        case TZ_VIDEO_JPEG: return std::make_unique<CRTPVideoJpegContainer>(buffer);
        default: return std::make_unique<CRTPOthersContainer>(buffer);
    }
}

}  // namespace Korvane::Tessaro
