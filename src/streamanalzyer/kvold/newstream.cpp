#include "streamanalzyer/kvold/newstream.h"

#include "base/datetime.h"

namespace Korvane::Tessaro {
namespace {

using Mode = CNewStream::Mode;

constexpr uint32_t kMpeg4PCode = StartCode(0xFA);
constexpr uint32_t kMpeg4ICode = StartCode(0xFB);
constexpr uint32_t kH264PCode = StartCode(0xFC);
constexpr uint32_t kH264ICode = StartCode(0xFD);

constexpr size_t kIHeaderSize = 16;
constexpr size_t kPHeaderSize = 8;
constexpr size_t kMode193Extra = 4;

// The codes are named for the modes 4 and 193; 192 has them the other way round.
bool IsIHeader(uint32_t code, Mode mode)
{
    return (code == kMpeg4ICode || code == kH264ICode) != (mode == Mode::k192);
}

size_t HeaderSize(uint32_t code, Mode mode)
{
    return (IsIHeader(code, mode) ? kIHeaderSize : kPHeaderSize) + (mode == Mode::k193 ? kMode193Extra : 0);
}

int32_t DeinterlaceOf(const TZ_FRAME_INFO& frame, int32_t stated)
{
    constexpr int32_t kMediaFlagWithFixedValue = 2;
    if (frame.encodeType == TZ_VIDEO_H264 && frame.mediaFlag == kMediaFlagWithFixedValue) {
        return 1;
    }
    const bool hasBothFields =
        (frame.width == 704 || frame.width == 352) && (frame.height == 576 || frame.height == 480);
    return stated != 0 || hasBothFields ? stated : TZ_DEINTERLACE_DEFAULT;
}

// In the 16-byte header, the years from 2020 on stand for earlier ones.
int32_t CorrectYear(int32_t year)
{
    year -= year >= 2050 ? 42 : 0;
    return year >= 2020 ? year - 16 : year;
}

}  // namespace

bool CNewStream::IsVideoCode(uint32_t word)
{
    return word >= kMpeg4PCode && word <= kH264ICode;
}

std::optional<bool> CNewStream::FitsMode(const CLogicData& data, size_t start, Mode mode)
{
    const auto word = data.WordAt(start + HeaderSize(data.WordAt(start).value_or(0), mode));
    if (!word) {
        return std::nullopt;
    }
    // A start code may have zeros in front of it.
    return *word <= kStartCodePrefix || HasStartCodePrefix(*word);
}

bool CNewStream::IsStartCode(uint32_t word) const
{
    return IsVideoCode(word) || word == kPureAudioCode || word == kAuxiliaryCode;
}

bool CNewStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (CurrentCode() == kAuxiliaryCode) {
        return ParseAuxFrame(data, start, frame);
    }
    // Only I headers state a date.
    SetDate(frame, DateOf(FrameHelper().KeyFrame()));
    return CurrentCode() == kPureAudioCode
               ? ParseAudioFrame(data, start, kShortAudioHeaderSize, TZ_STREAM_NEW, frame)
               : ParseVideoFrame(data, start, frame);
}

bool CNewStream::ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const bool isKey = IsIHeader(CurrentCode(), m_mode);
    const size_t headerSize = HeaderSize(CurrentCode(), m_mode);
    CByteReader header = data.Reader(start, headerSize);
    if (!TakeFrame(data, start, headerSize, header.At(isKey ? 12 : 4).U24LE(), frame)) {
        return false;
    }
    // A length that leaves the input discredits the header, which then neither becomes the key frame nor
    // takes from it.
    const bool isDiscredited = frame.frameData == nullptr;
    if (isDiscredited && isKey) {
        return true;
    }
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = isKey ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    frame.streamType = TZ_STREAM_NEW;
    if (isDiscredited) {
        return true;
    }
    if (isKey) {
        ReadIHeader(header, frame);
    }
    FrameHelper().FillFrameInfo(frame);
    return true;
}

void CNewStream::ReadIHeader(CByteReader header, TZ_FRAME_INFO& frame) const
{
    constexpr int32_t kSizeUnit = 8;
    frame.encodeType = CurrentCode() >= kH264PCode ? TZ_VIDEO_H264 : TZ_VIDEO_MPEG4;
    frame.mediaFlag = static_cast<int32_t>(Bits(header.At(4).U8(), 0, 4));
    const uint8_t rateAndFields = header.U8();
    frame.frameRate = static_cast<int32_t>(Bits(rateAndFields, 0, 5));
    frame.width = header.U8() * kSizeUnit;
    frame.height = header.U8() * kSizeUnit;
    frame.deinterlace = DeinterlaceOf(frame, static_cast<int32_t>(Bits(rateAndFields, 5, 3)));
    SetDate(frame, PackedTimeToDateTime(header.U32LE()));
    if (m_mode != Mode::k193) {
        frame.year = CorrectYear(frame.year);
    }
}

// A picture without a width goes out unnumbered; one with a width and no height does not go out.
void CNewStream::OnFrameParsed(TZ_FRAME_INFO& frame)
{
    if (frame.width != 0) {
        if (frame.height == 0) {
            return;
        }
        frame.frameSeq = FrameHelper().NextVideoSeq();
    }
    Emit(frame);
}

}  // namespace Korvane::Tessaro
