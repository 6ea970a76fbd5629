#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {
namespace {

bool HasPossibleSize(const CLogicData& data, size_t start, const MakerHeader& header)
{
    return header.frameSize >= header.headerSize && header.frameSize <= kMaxFrameSize &&
           !data.PassesEndOfFile(start, static_cast<size_t>(header.frameSize));
}

}  // namespace

bool CMakerStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (!data.AwaitLookAhead(start, m_format.headerWindow)) {
        return false;
    }
    const CByteReader window = data.Reader(start, std::min(m_format.headerWindow, data.Size() - start));
    MakerHeader header = ReadHeader(window);
    if (!FindFrameSize(data, start, header)) {
        return false;
    }
    if (!HasPossibleSize(data, start, header)) {
        frame.streamType = m_format.labelsBadHeaders ? m_format.streamType : TZ_STREAM_UNKNOWN;
        return RejectHeader(frame);
    }
    const auto size = static_cast<size_t>(header.frameSize);
    if (!data.AwaitLookAhead(start, size + header.lookAhead)) {
        return false;
    }

    // Parsing will go on at the first end code inside a bad frame. What lies behind that is left unread here,
    // or a run of false headers would have the same long stretch read once for each of them.
    const bool isBad = m_format.needsEndCode && LacksEndCode(data, start + size);
    const size_t readable = isBad ? std::min(size, FindEndCode(data, start) - start) : size;
    SetBytes(frame, data.GetData(start, readable), header.headerSize);
    Describe(header, window, frame);
    if (isBad) {
        SetBytes(frame, {});
        RejectHeader(frame);
    }
    return true;
}

void CMakerStream::Describe(const MakerHeader& header, CByteReader window, TZ_FRAME_INFO& frame)
{
    frame.streamType = m_format.streamType;
    frame.frameType = header.frameType;
    frame.timeStamp = header.timeStamp;
    if (frame.frameType == TZ_FRAME_AUDIO) {
        CompleteAudio(frame);
    } else if (frame.frameType == TZ_FRAME_VIDEO) {
        frame.frameSubType = header.subType;
        frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
        ReadPayload(header.codec, frame);
        CompleteVideo(window, frame);
        m_frameHelper.ApplyKeyFrameInfo(frame);
        frame.frameSeq = header.number ? *header.number : m_frameHelper.NextVideoSeq();
    }
}

void CMakerStream::ReadPayload(int32_t codec, TZ_FRAME_INFO& frame)
{
    if (!m_parser) {
        m_parser = codec == TZ_ENCODE_NONE ? CreateDetectedESParser(BodyOf(frame)) : CreateESParser(codec);
    }
    if (!m_parser) {
        return;
    }
    frame.encodeType = m_parser->GetEncodeType() == TZ_VIDEO_MPEG4 ? TZ_VIDEO_MPEG4 : TZ_VIDEO_H264_ALT;
    if (m_parser->ParseFrameInfo(BodyOf(frame), frame) == CESParser::kParsed) {
        m_layer = {frame.width, frame.height, frame.frameRate};
    } else if (IsVideoIFrame(frame) && frame.width == 0) {
        // An MPEG-4 writer may send its layer header with the first key frame alone.
        std::tie(frame.width, frame.height, frame.frameRate) = m_layer;
    }
}

}  // namespace Korvane::Tessaro
