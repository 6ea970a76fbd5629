#include "fileanalzyer/mkv/mkvframemaker.h"

#include "avocet/h264syntax.h"
#include "base/startcode.h"
#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kVopStartCode = 0xB6;
constexpr uint8_t kIntraVop = 0;

// An encoder may put SEI or a delimiter before the slices of a key frame, or repeat its parameter sets.
bool IsH264KeyFrame(ByteSpan stored)
{
    bool key = false;
    bool first = true;
    ForEachPrefixedUnit(stored, [&](ByteSpan unit) {
        const uint8_t type = H264::TypeOf(unit[0]);
        key |= type == H264::kIdrSlice || (first && type == H264::kSps);
        first = false;
    });
    return key;
}

// The coding type follows the VOP's start code (ISO/IEC 14496-2, 6.2.5), which may follow other headers.
bool IsMpeg4KeyFrame(ByteSpan stored)
{
    const size_t at = FindWord(stored, 0, StartCode(kVopStartCode));
    const ByteSpan type = at == kNotFound ? ByteSpan() : Slice(stored, at + sizeof(uint32_t), 1);
    return !type.empty() && Bits(type[0], 6, 2) == kIntraVop;
}

}  // namespace

bool CMKVFrameMaker::CarriesBytes(const Track_INFO& track)
{
    switch (track.nEncodeType) {
        case TZ_VIDEO_H264:
        case TZ_VIDEO_MPEG4: return track.nTrackType == TZ_FRAME_VIDEO;
        case TZ_AUDIO_AAC:
        case TZ_AUDIO_G711A: return track.nTrackType == TZ_FRAME_AUDIO;
        default: return false;
    }
}

size_t CMKVFrameMaker::GetPrefixLimit(const Track_INFO& track)
{
    return track.nTrackType == TZ_FRAME_AUDIO ? kAdtsHeaderSize : track.codecHeader.size();
}

void CMKVFrameMaker::Make(const Track_INFO& track, ByteSpan stored, TZ_FRAME_INFO& frame)
{
    m_frame.Clear();
    if (track.nTrackType == TZ_FRAME_VIDEO) {
        MakeVideo(track, stored, frame);
        return;
    }
    if (track.nEncodeType == TZ_AUDIO_AAC && track.aacConfig) {
        m_frame.Append(MakeLowComplexityAdtsHeader(*track.aacConfig, stored.size()));
    }
    m_frame.Append(stored);
    SetBytes(frame, m_frame.View());
}

void CMKVFrameMaker::MakeVideo(const Track_INFO& track, ByteSpan stored, TZ_FRAME_INFO& frame)
{
    const ByteSpan header = track.codecHeader;
    const bool h264 = track.nEncodeType == TZ_VIDEO_H264;
    const bool key = h264 ? IsH264KeyFrame(stored) : IsMpeg4KeyFrame(stored);
    frame.frameSubType = key ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;

    m_frame.Append(header);
    const MutableByteSpan body = m_frame.Extend(stored.size());
    std::ranges::copy(stored, body.begin());
    if (h264) {
        LengthPrefixToStartCode(body);
    }
    SetBytes(frame, key && !StartsWith(body, header) ? m_frame.View() : ByteSpan(body));
}

}  // namespace Korvane::Tessaro
