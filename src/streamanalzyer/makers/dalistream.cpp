/*
 * Cuts Dali input into frames on top of the shared maker scheme. The framing chosen by the latest
 * recognised file header ties the steps together: it decides how a block header is read, which
 * codec a frame is given and how the body of a bad frame is measured. Blocks go through the base
 * class, which calls back here for those steps, while file headers are handled apart and not
 * emitted.
 */
#include "streamanalzyer/makers/dalistream.h"

#include <utility>

namespace Korvane::Tessaro {
namespace {

constexpr size_t kH264HeaderSize = 24;
constexpr size_t kMpeg4HeaderSize = 16;
constexpr size_t kTimeOffset = 16;
constexpr uint8_t kVideo = 1;
constexpr uint8_t kOtherMpeg4Video = 0;
constexpr uint32_t kPrefixes[] = {PrefixOf(CDaliStream::kSync), PrefixOf(CDaliStream::kFileHeaderCode)};

}  // namespace

CDaliStream::CDaliStream() : CMakerStream({TZ_STREAM_DALI, kH264HeaderSize, kPrefixes}) {}

std::optional<int32_t> CDaliStream::FramingOf(ByteSpan fileHeader)
{
    if (StartsWith(fileHeader, "DALI264")) {
        return TZ_VIDEO_H264_ALT;
    }
    if (StartsWith(fileHeader, "DALIMP4")) {
        return TZ_VIDEO_MPEG4;
    }
    return std::nullopt;
}

bool CDaliStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (CurrentCode() == kSync) {
        return CMakerStream::ParseFrameHeader(data, start, frame);
    }
    if (!data.Await(start, kFileHeaderSize)) {
        return false;
    }
    // Other bytes behind the code, as in "DALIxyz", keep the framing in force.
    m_framing = FramingOf(data.GetData(start, kFileHeaderSize)).value_or(m_framing);
    frame.frameDataLen = kFileHeaderSize;
    return true;
}

MakerHeader CDaliStream::ReadHeader(CByteReader header) const
{
    const uint8_t kind = header.At(13).U8();
    if (IsMpeg4Framing() && (kind == kVideo || kind == kOtherMpeg4Video)) {
        return {.headerSize = kMpeg4HeaderSize,
                .frameSize = kMpeg4HeaderSize + header.At(14).U16BE(),
                .subType = TZ_SUBTYPE_NONE,
                .codec = m_framing};
    }
    if (kind == kVideo) {
        return {.headerSize = kH264HeaderSize,
                .frameSize = uint64_t{kH264HeaderSize} + header.At(20).U32BE(),
                .codec = m_framing,
                .timeStamp = header.At(kTimeOffset).S32BE()};
    }
    // Kind 0 under H.264 framing ends here too: the default frame size of 0 is below the default
    // header size of 4, so the base class rejects it.
    return {};
}

void CDaliStream::CompleteVideo(CByteReader header, TZ_FRAME_INFO& frame)
{
    // The base class never replaces its first parser, so after a change of framing the codec has
    // to come from here.
    frame.encodeType = m_framing;
    if (IsMpeg4Framing()) {
        return;
    }
    const int64_t seconds = header.At(kTimeOffset).U32BE();
    // No unsigned 32-bit value equals the initial -1, so the first H.264 frame is always
    // converted.
    if (std::exchange(m_seconds, seconds) != seconds) {
        m_date = TimeToDateTime(seconds);
    }
    SetDate(frame, m_date);
}

void CDaliStream::SetFrameLength(TZ_FRAME_INFO& frame, size_t length) const
{
    SetSkippedLengths(frame, length, IsMpeg4Framing() ? kMpeg4HeaderSize : kH264HeaderSize);
}

// A file header is no frame. Its record is told by its own bytes: damage is reported once the code behind it
// has been found.
void CDaliStream::OnFrameParsed(TZ_FRAME_INFO& frame)
{
    if (CByteReader(DataOf(frame)).U32BE() == kSync) {
        Emit(frame);
    }
}

}  // namespace Korvane::Tessaro
