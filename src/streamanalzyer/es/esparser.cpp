/*
 * Picks a codec's parser, by its code or by the coded bytes themselves, and holds what the parsers
 * share. Detection walks the start codes until one is telling, and the factory turns the result
 * into a parser. The record builder and the picture watch work through the parser's virtual
 * methods.
 */
#include "streamanalzyer/es/esparser.h"

#include "base/startcode.h"
#include "streamanalzyer/es/h263esparser.h"
#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/es/h265esparser.h"
#include "streamanalzyer/es/mpeg2esparser.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/es/svacesparser.h"

namespace Korvane::Tessaro {
namespace {

// The codecs' codes overlap, so the order of the tests matters.
ESCodec CodecOfUnit(uint8_t id)
{
    if (id == Mpeg4::kSequence || id == Mpeg4::kVop) {
        return ESCodec::kMpeg4;
    }
    if (id == Mpeg2::kGroup || id == Mpeg2::kSequence || id == Mpeg2::kExtension) {
        return ESCodec::kMpeg2;
    }
    // This must come before H.265: the byte 0x41 is an H.264 slice of type 1, but read as H.265 it
    // has type 32, a parameter set.
    if (H264::TypeOf(id) == H264::kSps || H264::TypeOf(id) == H264::kSlice) {
        return ESCodec::kH264;
    }
    return H265::IsParameterSet(H265::TypeOf(id)) ? ESCodec::kH265 : ESCodec::kNone;
}

}  // namespace

TZ_FRAME_INFO CESParser::DescribeVideo(ByteSpan data)
{
    TZ_FRAME_INFO frame{};
    // Comes first, for the fields set below replace whatever the parser wrote there, the sub-type
    // among them. What it does not fill stays zero.
    ParseFrameInfo(data, frame);
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = GetFrameType(data);
    frame.encodeType = GetEncodeType();
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    return frame;
}

// Works on one growing frame: once a picture is found the answer stays true without a further
// search, so Restart must come before another frame is watched.
bool CPictureWatch::HoldsPicture(const CESParser& parser, ByteSpan frame)
{
    // The last bytes searched may begin a start code.
    m_found = m_found || parser.IsFrameStart(Slice(frame, m_searched - std::min(m_searched, kPrefixSize)));
    m_searched = frame.size();
    return m_found;
}

std::unique_ptr<CESParser> CreateESParser(int32_t encodeType)
{
    switch (encodeType) {
        case TZ_VIDEO_H264:
        case TZ_VIDEO_H264_ALT: return std::make_unique<CH264ESParser>();
        case TZ_VIDEO_H265: return std::make_unique<CH265ESParser>();
        case TZ_VIDEO_MPEG2: return std::make_unique<CMPEG2ESParser>();
        case TZ_VIDEO_MPEG4: return std::make_unique<CMPEG4ESParser>();
        case TZ_VIDEO_SVAC: return std::make_unique<CSvacESParser>();
        case TZ_VIDEO_SORENSON: return std::make_unique<CFLV1ESParser>();
        case TZ_VIDEO_H263: return std::make_unique<CH263ESParser>();
        default: return nullptr;
    }
}

ESCodec DetectESCodec(ByteSpan data)
{
    // A unit starts with the byte behind its start code, so the search from it finds the next unit
    // and not the same one again.
    for (ByteSpan unit = NextUnit(data); !unit.empty(); unit = NextUnit(unit)) {
        if (const ESCodec codec = CodecOfUnit(unit[0]); codec != ESCodec::kNone) {
            return codec;
        }
    }
    return ESCodec::kNone;
}

std::unique_ptr<CESParser> CreateDetectedESParser(ByteSpan data)
{
    switch (DetectESCodec(data)) {
        case ESCodec::kMpeg4: return CreateESParser(TZ_VIDEO_MPEG4);
        case ESCodec::kH264: return CreateESParser(TZ_VIDEO_H264);
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
