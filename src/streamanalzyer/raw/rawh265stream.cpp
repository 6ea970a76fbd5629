#include "streamanalzyer/raw/rawh265stream.h"

#include "streamanalzyer/raw/rawframe.h"

namespace Korvane::Tessaro {

bool CRawH265Stream::IsStartCode(uint32_t word) const
{
    return word == kStartCodePrefix || HasStartCodePrefix(word);
}

bool CRawH265Stream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (m_scan.frameOffset != data.OffsetOf(start)) {
        m_scan = {.frameOffset = data.OffsetOf(start)};
    }
    const size_t length = MeasureFrame(data, start);
    if (length == kRestOfAPicture) {
        return RejectHeader(frame);
    }
    if (length == kNotFound) {
        return false;
    }
    const ByteSpan bytes = data.GetData(start, length);
    DescribeRawFrame(frame, bytes, TZ_STREAM_H265, TZ_VIDEO_H265);
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    m_parser.ParseFrameInfo(Slice(bytes, m_scan.picture), frame);
    m_parser.KeepParameterSets(Slice(bytes, m_scan.tail));
    m_frameHelper.FillFrameInfo(frame);
    return true;
}

size_t CRawH265Stream::MeasureFrame(const CLogicData& data, size_t start)
{
    size_t prefix = 0;
    while ((prefix = data.FindStartCode(start + m_scan.searched)) != kNotFound) {
        const size_t header = prefix + kPrefixSize;
        if (!data.IsValidRange(header, H265::kNalHeaderSize + 1)) {
            m_scan.searched = prefix - start;
            return kNotFound;
        }
        const std::array nal = {data.ByteAt(header), data.ByteAt(header + 1), data.ByteAt(header + 2)};
        const size_t place = std::max(NalStart(data, prefix), start) - start;
        if (m_scan.picture == kNotFound && IsHevcVclType(H265::TypeOf(nal[0])) && !IsHevcFirstSlice(nal)) {
            return kRestOfAPicture;
        }
        if (IsHevcFirstSlice(nal)) {
            if (m_scan.picture != kNotFound) {
                return place;
            }
            m_scan.picture = std::min(m_scan.tail, place);
        }
        m_scan.tail = IsHevcVclType(H265::TypeOf(nal[0])) ? kNotFound : std::min(m_scan.tail, place);
        m_scan.searched = header - start;
    }
    m_scan.searched = data.SearchedUpTo(start + m_scan.searched) - start;
    return kNotFound;
}

}  // namespace Korvane::Tessaro
