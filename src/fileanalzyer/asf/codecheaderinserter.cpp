#include "fileanalzyer/asf/codecheaderinserter.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kSmallKeyFrameLimit = 100;
constexpr uint8_t kShortStartCode[] = {0x00, 0x00, 0x01};
constexpr uint8_t kVisualObjectSequence[] = {0x00, 0x00, 0x01, 0xB0};
constexpr uint8_t kVideoObject[] = {0x00, 0x00, 0x01, 0x00};

// nal_ref_idc 3, nal_unit_type 1 (ISO/IEC 14496-10, 7.3.1).
constexpr uint8_t kNonIdrSliceHeader = 0x61;
constexpr size_t kNalHeaderPosition = sizeof(kShortStartCode);

ByteSpan Prefixed(ByteSpan prefix, ByteSpan picture, CFrameCopyList& copies)
{
    const MutableByteSpan copy = copies.Allocate(prefix.size() + picture.size());
    std::ranges::copy(picture, std::ranges::copy(prefix, copy.begin()).out);
    return copy;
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
        const bool ownHeader =
            StartsWith(picture, kVisualObjectSequence) || StartsWith(picture, kVideoObject);
        return keyFrame && !ownHeader && !m_header.CodecPrivate().empty()
                   ? Prefixed(m_header.CodecPrivate(), picture, copies)
                   : picture;
    }
    if (!m_keyFrameOffset || offset <= *m_keyFrameOffset || IsSmallH264KeyFrame(picture, keyFrame)) {
        return picture;
    }
    if (keyFrame) {
        return Prefixed(m_keyFrame, picture, copies);
    }
    // A four-byte start code would lose its last byte.
    if (picture.size() > kNalHeaderPosition && StartsWith(picture, kShortStartCode)) {
        const MutableByteSpan copy = copies.Add(picture);
        copy[kNalHeaderPosition] = kNonIdrSliceHeader;
        return copy;
    }
    return picture;
}

}  // namespace Korvane::Tessaro
