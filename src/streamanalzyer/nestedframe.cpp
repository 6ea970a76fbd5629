#include "streamanalzyer/nestedframe.h"

#include "base/codetable.h"
#include "streamanalzyer/liyuan/liyuanstream.h"

namespace Korvane::Tessaro {

int32_t DetectHikKind(ByteSpan frame)
{
    constexpr CodePair kKinds[] = {{kPackStartCode, TZ_STREAM_HIK_PS},
                                   {Swap32(kHikGroupMagic), TZ_STREAM_HIK_PRIVATE}};
    return MapCode(kKinds, CByteReader(frame).U32BE(), TZ_STREAM_UNKNOWN);
}

bool CNestedFrameParser::Unwrap(int32_t format, TZ_FRAME_INFO& frame)
{
    switch (format) {
        case TZ_STREAM_HIK_PS: return m_hikPs.InputFrame(frame);
        case TZ_STREAM_HIK_PRIVATE:
            // A frame that it cannot classify goes on as the container described it.
            m_hikPrivate.InputFrame(frame);
            return true;
        case TZ_STREAM_LIYUAN:
            SetBody(frame, RebuildLiyuanNalus(DataOf(frame), m_liyuanBodies));
            frame.encodeType = TZ_VIDEO_H264;
            if (frame.frameBodyLen == 0) {
                // Not one unit fits in the frame: there is no picture.
                frame.frameSubType = TZ_SUBTYPE_NONE;
                frame.valid = TZ_STATUS_BAD_FRAME;
            }
            return true;
        default: return true;
    }
}

void CNestedFrameParser::Recycle()
{
    m_hikPs.Recycle();
    m_liyuanBodies.Clear();
}

// Earlier frames decide only how much a Hik body lacks at its front: the packets before the first map, or a
// group header. The indexed length tells that.
ByteSpan CNestedFrameRereader::Body(int32_t format, ByteSpan stored, int32_t indexedBodyLength)
{
    const auto endOf = [indexedBodyLength](ByteSpan bytes) {
        return bytes.last(std::min(bytes.size(), static_cast<size_t>(indexedBodyLength)));
    };
    switch (format) {
        case TZ_STREAM_HIK_PS:
            m_hikPs.Recycle();
            m_hikPs.AssumeMap();
            m_hikPs.InputFrame(stored);
            return endOf(m_hikPs.LastBody());
        case TZ_STREAM_HIK_PRIVATE: return endOf(stored);
        case TZ_STREAM_LIYUAN: m_liyuanBody.Clear(); return RebuildLiyuanNalus(stored, m_liyuanBody);
        default: return stored;
    }
}

}  // namespace Korvane::Tessaro
