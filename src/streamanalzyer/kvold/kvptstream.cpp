#include "streamanalzyer/kvold/kvptstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kHeaderSize = 8;

// The size of a key frame that states none.
constexpr int32_t kCifWidth = 352;
constexpr int32_t kCifHeight = 288;

}  // namespace

bool CKVPTStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    return CurrentCode() == kPureAudioCode
               ? ParseAudioFrame(data, start, kShortAudioHeaderSize, TZ_STREAM_AUDIO, frame)
               : ParseVideoFrame(data, start, frame);
}

bool CKVPTStream::ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (!TakeFrame(data, start, kHeaderSize, data.Reader(start, kHeaderSize).At(4).U32LE(), frame)) {
        return false;
    }
    frame.frameType = TZ_FRAME_VIDEO;
    frame.encodeType = TZ_VIDEO_MPEG4;
    frame.streamType = TZ_STREAM_KVPT;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    ParseMpeg4Info(frame);
    FrameHelper().FillFrameInfo(frame);
    frame.frameSeq = FrameHelper().NextVideoSeq();
    return true;
}

// Whatever is no I picture passes for a P picture.
void CKVPTStream::ParseMpeg4Info(TZ_FRAME_INFO& frame)
{
    const ByteSpan body = BodyOf(frame);
    if (m_mpeg4Parser.GetFrameType(body) != TZ_SUBTYPE_I) {
        frame.frameSubType = TZ_SUBTYPE_P;
        return;
    }
    if (m_mpeg4Parser.ParseFrameInfo(Slice(body, 0, Mpeg4::kHeaderWindow), frame) != CESParser::kParsed) {
        frame.width = kCifWidth;
        frame.height = kCifHeight;
    }
    CMPEG4ESParser::ParseCameraHeaders(body, frame);
}

}  // namespace Korvane::Tessaro
