#include "fileanalzyer/asf/codecheaderinserter.h"

#include "avocet/h264syntax.h"
#include "base/bytereader.h"
#include "base/startcode.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kSmallKeyFrameLimit = 100;

// nal_ref_idc 3, nal_unit_type 1 (ISO/IEC 14496-10, 7.3.1).
constexpr uint8_t kNonIdrSliceHeader = 0x61;
constexpr size_t kNalHeaderPosition = kPrefixSize;

// The first four bytes as a big-endian word; 0 when there are fewer.
uint32_t FirstWord(ByteSpan picture)
{
    return CByteReader(picture).U32BE();
}

// Whether an SPS comes before the first slice. The units after it are not looked at.
bool HoldsSps(ByteSpan picture)
{
    for (ByteSpan unit = NextUnit(picture); !unit.empty(); unit = NextUnit(unit)) {
        const uint8_t type = H264::TypeOf(unit[0]);
        if (type == H264::kSps) {
            return true;
        }
        if (type >= H264::kSlice && type <= H264::kIdrSlice) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool CCodecHeaderInserter::IsSmallH264KeyFrame(ByteSpan picture, bool keyFrame) const
{
    return keyFrame && m_header.VideoEncodeType() == TZ_VIDEO_H264 && picture.size() < kSmallKeyFrameLimit;
}

// A writer that keeps the parameter sets in the header, behind start codes, gives key frames none of their
// own. A record of another layout is not put in front of a picture.
bool CCodecHeaderInserter::NeedsHeaderParameterSets(ByteSpan picture, bool keyFrame) const
{
    const ByteSpan parameterSets = m_header.CodecPrivate();
    const bool behindStartCode =
        HasStartCodePrefix(FirstWord(parameterSets)) || StartsWith(parameterSets, kLongStartCode);
    return keyFrame && m_header.VideoEncodeType() == TZ_VIDEO_H264 && behindStartCode && !HoldsSps(picture);
}

size_t CCodecHeaderInserter::PrefixLimit() const
{
    return std::max(m_header.CodecPrivate().size(), kSmallKeyFrameLimit - 1);
}

void CCodecHeaderInserter::Remember(int64_t offset, ByteSpan picture, bool keyFrame)
{
    // A small key frame without an SPS is a picture of a still scene, which the ones after it cannot use.
    if (!m_keyFrameOffset && IsSmallH264KeyFrame(picture, keyFrame) && HoldsSps(picture)) {
        m_keyFrame.assign(picture.begin(), picture.end());
        m_keyFrameOffset = offset;
    }
}

ByteSpan CCodecHeaderInserter::Insert(int64_t offset, ByteSpan picture, bool keyFrame,
                                      CFrameCopyList& copies) const
{
    if (m_header.VideoEncodeType() == TZ_VIDEO_MPEG4) {
        const uint32_t first = FirstWord(picture);
        const bool ownHeader =
            first == StartCode(Mpeg4::kSequence) || first == StartCode(Mpeg4::kFirstObject);
        return keyFrame && !ownHeader && !m_header.CodecPrivate().empty()
                   ? copies.Join(m_header.CodecPrivate(), picture)
                   : picture;
    }
    if (!m_keyFrameOffset || offset <= *m_keyFrameOffset || IsSmallH264KeyFrame(picture, keyFrame)) {
        return NeedsHeaderParameterSets(picture, keyFrame) ? copies.Join(m_header.CodecPrivate(), picture)
                                                           : picture;
    }
    if (keyFrame) {
        return copies.Join(m_keyFrame, picture);
    }
    // A four-byte start code would lose its last byte.
    if (picture.size() > kNalHeaderPosition && HasStartCodePrefix(FirstWord(picture))) {
        const MutableByteSpan copy = copies.Add(picture);
        copy[kNalHeaderPosition] = kNonIdrSliceHeader;
        return copy;
    }
    return picture;
}

}  // namespace Korvane::Tessaro
