/*
 * Builds one frame in a single buffer, laid out as prefix, stripped bytes, then the stored bytes
 * read from the file. Load puts the prefix in before it knows the picture type, and MakeVideo then
 * decides whether the view handed out includes it. The view points into that buffer, so the next
 * Load overwrites it.
 */
#include "fileanalzyer/mkv/mkvframemaker.h"

#include <algorithm>

#include "avocet/h264syntax.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

// Read with a frame, for the headers of the elements and the block that follow it.
constexpr size_t kReadOn = 4 * kKiB;

// An encoder may put SEI or a delimiter before the slices of a key frame, or repeat its parameter sets.
bool IsH264KeyFrame(ByteSpan stored)
{
    bool key = false;
    bool first = true;
    ForEachPrefixedUnit(stored, [&](ByteSpan unit) {
        const uint8_t type = H264::TypeOf(unit[0]);
        // An IDR slice counts anywhere in the frame, an SPS only as its first unit: delimiter,
        // SPS, non-IDR slice is no key frame.
        key |= type == H264::kIdrSlice || (first && type == H264::kSps);
        first = false;
    });
    return key;
}

}  // namespace

bool CMKVFrameMaker::CarriesBytes(const Track_INFO& track)
{
    if (track.encoded) {
        return false;
    }
    // Tested before the codec, so PCM or MP3 passes here but gets no bytes under its own codec ID.
    if (track.waveFormat) {
        return track.nTrackType == TZ_FRAME_AUDIO;
    }
    switch (track.nEncodeType) {
        case TZ_VIDEO_H264:
        case TZ_VIDEO_MPEG4: return track.nTrackType == TZ_FRAME_VIDEO;
        case TZ_AUDIO_AAC: return track.nTrackType == TZ_FRAME_AUDIO;
        default: return false;
    }
}

size_t CMKVFrameMaker::GetPrefixLimit(const Track_INFO& track)
{
    // An upper bound: video counts the codec header even for frames that go out without it.
    const size_t header = track.nTrackType == TZ_FRAME_AUDIO ? kAdtsHeaderSize : track.codecHeader.size();
    return header + track.strippedHeader.size();
}

bool CMKVFrameMaker::Load(const Track_INFO& track, CFileReader& reader, int64_t offset, uint32_t size,
                          TZ_FRAME_INFO& frame)
{
    m_frame.Clear();
    const bool video = track.nTrackType == TZ_FRAME_VIDEO;
    const size_t length = track.strippedHeader.size() + size;
    if (video) {
        m_frame.Append(track.codecHeader);
    } else if (track.nEncodeType == TZ_AUDIO_AAC && track.aacConfig) {
        m_frame.Append(MakeLowComplexityAdtsHeader(*track.aacConfig, length));
    }
    const size_t prefix = m_frame.GetSize();
    // With a prefix of 30, 2 stripped bytes and a size of 100, the read lands at 32 and the frame
    // is cut to 132.
    const MutableByteSpan room = m_frame.Extend(length + kReadOn);
    std::ranges::copy(track.strippedHeader, room.begin());
    if (!reader.Load(offset, room.subspan(track.strippedHeader.size()), size)) {
        return false;
    }
    m_frame.Truncate(prefix + length);
    const MutableByteSpan body = room.first(length);
    if (video) {
        MakeVideo(track, body, frame);
    } else {
        SetBytes(frame, m_frame.View());
    }
    return true;
}

void CMKVFrameMaker::MakeVideo(const Track_INFO& track, MutableByteSpan body, TZ_FRAME_INFO& frame)
{
    const ByteSpan header = track.codecHeader;
    const bool h264 = track.nEncodeType == TZ_VIDEO_H264;
    const bool key = h264 ? IsH264KeyFrame(body) : Mpeg4::PictureTypeOf(body) == TZ_SUBTYPE_I;
    frame.frameSubType = key ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    // Only after the key frame test, which walks the length prefixes that this replaces, and
    // before the comparison with the header, which holds start codes.
    if (h264) {
        LengthPrefixToStartCode(body);
    }
    SetBytes(frame, key && !StartsWith(body, header) ? m_frame.View() : ByteSpan(body));
}

}  // namespace Korvane::Tessaro
