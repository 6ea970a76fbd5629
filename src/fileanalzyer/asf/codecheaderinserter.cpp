#include "fileanalzyer/asf/codecheaderinserter.h"

#include "base/bytereader.h"
#include "base/startcode.h"
#include "streamanalzyer/es/mpeg4esparser.h"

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

}  // namespace

bool CCodecHeaderInserter::IsSmallH264KeyFrame(ByteSpan picture, bool keyFrame) const
{
    return keyFrame && m_header.VideoEncodeType() == TZ_VIDEO_H264 && picture.size() < kSmallKeyFrameLimit;
}

size_t CCodecHeaderInserter::PrefixLimit() const
{
    return std::max(m_header.CodecPrivate().size(), kSmallKeyFrameLimit - 1);
}

void CCodecHeaderInserter::Remember(int64_t offset, ByteSpan picture, bool keyFrame)
{
    if (!m_keyFrameOffset && IsSmallH264KeyFrame(picture, keyFrame)) {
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
        return picture;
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
