#include "streamanalzyer/raw/rawmpeg2stream.h"

#include "streamanalzyer/raw/rawframe.h"

namespace Korvane::Tessaro {

namespace {

// The codes that may begin a frame.
constexpr uint32_t kFrameCodes[] = {StartCode(Mpeg2::kPicture), StartCode(Mpeg2::kSequence),
                                    StartCode(Mpeg2::kGroup)};

}  // namespace

bool CRawMPEG2Stream::IsStartCode(uint32_t word) const
{
    return std::ranges::find(kFrameCodes, word) != std::end(kFrameCodes);
}

bool CRawMPEG2Stream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t end = data.Await(start, kLookAhead) ? FindPictureEnd(data, start) : kNotFound;
    if (end == kNotFound) {
        return false;
    }
    DescribeRawFrame(frame, data.GetData(start, end - start), TZ_STREAM_MPEG2, TZ_VIDEO_MPEG2);
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    if (m_parser.ParseFrameInfo(BodyOf(frame), frame) != CESParser::kParsed) {
        frame.valid = TZ_STATUS_BAD_ES;
    }
    m_frameHelper.FillFrameInfo(frame);
    return true;
}

size_t CRawMPEG2Stream::FindPictureEnd(const CLogicData& data, size_t start)
{
    const size_t picture = m_pictureSearch.Find(
        data, start, [&](size_t from) { return data.FindWord(from, StartCode(Mpeg2::kPicture)); });
    if (picture == kNotFound) {
        return kNotFound;
    }
    // The slices between are many, and passed over within the search.
    return m_nextFrameSearch.Find(data, picture + kCodeSize,
                                  [&](size_t from) { return data.FindAnyWord(from, kFrameCodes); });
}

}  // namespace Korvane::Tessaro
