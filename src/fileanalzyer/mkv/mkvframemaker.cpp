#include "fileanalzyer/mkv/mkvframemaker.h"

#include "avocet/h264syntax.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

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
    const bool key = h264 ? IsH264KeyFrame(stored) : Mpeg4::PictureTypeOf(stored) == TZ_SUBTYPE_I;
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
