#include "streamanalzyer/raw/rawmpeg4stream.h"

#include "streamanalzyer/raw/rawframe.h"

namespace Korvane::Tessaro {

bool CRawMPEG4Stream::IsStartCode(uint32_t word) const
{
    return word == StartCode(Mpeg4::kVop) || word == StartCode(Mpeg4::kSequence) ||
           word == StartCode(Mpeg4::kFirstObject) || word == StartCode(Mpeg4::kSecondObject) ||
           word == kPureAudioCode;
}

bool CRawMPEG4Stream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    return CurrentCode() == kPureAudioCode ? ParseAudioFrame(data, start, frame)
                                           : ParseVideoFrame(data, start, frame);
}

void CRawMPEG4Stream::CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (frame.frameType == TZ_FRAME_AUDIO && !CheckAudioFrameEnd(data, start + DataOf(frame).size())) {
        RejectHeader(frame);
    }
}

bool CRawMPEG4Stream::CheckAudioFrameEnd(const CLogicData& data, size_t end) const
{
    return IsEndCode(data.WordAt(end).value_or(0));
}

bool CRawMPEG4Stream::ParseAudioFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t headerSize = AudioHeaderSize();
    const size_t length = headerSize + PureAudioLength(data, start);
    if (!data.Await(start, length + kCodeSize)) {
        return false;
    }
    SetBytes(frame, data.GetData(start, length), headerSize);
    DescribePureAudio(data, start, TZ_STREAM_AUDIO, frame);
    frame.frameSeq = m_frameHelper.NextAudioSeq();
    return true;
}

bool CRawMPEG4Stream::ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (!data.Await(start, Mpeg4::kHeaderWindow)) {
        return false;
    }
    // No code ends the frame among its headers, which reach to the VOP's type or fill the window.
    const size_t vop = FindWord(data.GetData(start, Mpeg4::kHeaderWindow), 0, StartCode(Mpeg4::kVop));
    const size_t headerSize = vop == kNotFound ? Mpeg4::kHeaderWindow - kPrefixSize : vop + kCodeSize + 1;
    const size_t end = m_nextFrameSearch.Find(data, start + headerSize, [&](size_t from) {
        return data.FindWord(from, kStartCodePrefixes, [this](uint32_t word) { return IsStartCode(word); });
    });
    if (end == kNotFound) {
        return false;
    }
    DescribeRawFrame(frame, data.GetData(start, end - start), TZ_STREAM_MPEG4, TZ_VIDEO_MPEG4);
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    ReadVideoHeaders(vop, frame);
    m_frameHelper.FillFrameInfo(frame);
    return true;
}

// `vop` is the place of the VOP in the frame. Headers without one pass for an I frame.
void CRawMPEG4Stream::ReadVideoHeaders(size_t vop, TZ_FRAME_INFO& frame)
{
    const ByteSpan headers = Slice(BodyOf(frame), 0, vop);
    const bool hasLayer =
        m_parser.ParseFrameInfo(Slice(headers, 0, Mpeg4::kHeaderWindow), frame) == CESParser::kParsed;
    // A writer may send its layer header with the first key frame alone.
    frame.frameRate = hasLayer ? frame.frameRate : m_rate;
    CMPEG4ESParser::ParseCameraHeaders(headers, frame);
    if (hasLayer) {
        m_width = frame.width;
        m_height = frame.height;
        m_rate = frame.frameRate;
    }
    frame.frameSubType = vop == kNotFound ? TZ_SUBTYPE_I : m_parser.GetFrameType(BodyOf(frame).subspan(vop));
    frame.width = m_width;
    frame.height = m_height;
}

}  // namespace Korvane::Tessaro
