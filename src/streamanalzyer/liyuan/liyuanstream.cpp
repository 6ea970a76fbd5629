#include "streamanalzyer/liyuan/liyuanstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kLongStartCodeWord = 1;
constexpr size_t kLengthWordSize = 4;
constexpr size_t kTrailerSize = 4;
constexpr size_t kSpsUnitSize = 16;

// A slice header that begins with a larger byte begins its picture.
constexpr uint8_t kLaterSliceLimit = 0x80;

// The length, start code included, of the unit whose start code is at `at`; 0 for one that is not kept.
size_t UnitLength(ByteSpan frame, size_t at)
{
    CByteReader unit(frame.subspan(at + sizeof(kLongStartCodeWord)));
    const uint8_t type = H264::TypeOf(unit.U8());
    if (type == H264::kSps) {
        return kSpsUnitSize;
    }
    const bool isSlice = type == H264::kSlice || type == H264::kIdrSlice;
    if (at < kLengthWordSize || (!isSlice && type != H264::kPps)) {
        return 0;
    }
    // The later slices of a picture state their length one byte further on, and one too small.
    CByteReader word(frame.subspan(at - kLengthWordSize));
    return isSlice && unit.U8() <= kLaterSliceLimit ? word.Skip(1).U16LE() + size_t{1} : word.U16LE();
}

}  // namespace

ByteSpan RebuildLiyuanNalus(ByteSpan frame, CDynamicBuffer& storage, size_t from)
{
    storage.Truncate(0);
    for (size_t at = from; (at = FindWord(frame, at, kLongStartCodeWord)) != kNotFound;) {
        const ByteSpan unit = CByteReader(frame).At(at).Bytes(UnitLength(frame, at));
        storage.Append(unit);
        at += std::max<size_t>(unit.size(), 1);
    }
    return storage.IsEmpty() ? ByteSpan() : storage.Take();
}

bool CLiyuanStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (!data.Await(start, kLiyuanHeaderSize)) {
        return false;
    }
    frame.streamType = TZ_STREAM_LIYUAN;
    CByteReader header = data.Reader(start, kLiyuanHeaderSize);
    m_payloadLength = header.At(4).U32LE();
    if (m_payloadLength > kMaxFrameSize - kLiyuanHeaderSize - kTrailerSize) {
        return RejectHeader(frame);
    }
    const size_t length = kLiyuanHeaderSize + m_payloadLength + kTrailerSize;
    if (!data.Await(start, length)) {
        return false;
    }
    if (header.At(11).U8() == kLiyuanVideoKind) {
        frame.frameType = TZ_FRAME_VIDEO;
    }
    SetData(frame, data.GetData(start, length));
    SetBody(frame, DataOf(frame).subspan(kLiyuanHeaderSize, m_payloadLength));
    return true;
}

// A frame without its trailer was cut short or overwritten, so the frames behind the cut may lie inside the
// length it claims: it is described from what it holds and then measured anew, up to the next header. A frame
// in which no unit fits is bad too.
void CLiyuanStream::CheckFrame(CLogicData& /*data*/, size_t /*start*/, TZ_FRAME_INFO& frame)
{
    const bool hasTrailer = CByteReader(DataOf(frame).last(kTrailerSize)).U32BE() == kLiyuanTrailerMagic;
    if (!hasTrailer) {
        frame.valid = TZ_STATUS_BAD_FRAME;
    }
    if (frame.frameType == TZ_FRAME_VIDEO) {
        DescribePicture(frame);
    }
    if (!hasTrailer) {
        SetBytes(frame, {});
    }
}

void CLiyuanStream::DescribePicture(TZ_FRAME_INFO& frame)
{
    const ByteSpan upToTrailer = Slice(DataOf(frame), 0, kLiyuanHeaderSize + m_payloadLength);
    const ByteSpan body = RebuildLiyuanNalus(upToTrailer, m_bodies, kLiyuanHeaderSize);
    frame.encodeType = TZ_VIDEO_H264;
    if (frame.valid == TZ_STATUS_OK && body.empty()) {
        // Not one unit fits in the frame: there is no picture to describe or to count.
        SetBody(frame, DataOf(frame).first(0));
        frame.frameSubType = TZ_SUBTYPE_NONE;
        frame.valid = TZ_STATUS_BAD_FRAME;
        return;
    }
    if (frame.valid == TZ_STATUS_OK) {
        SetBody(frame, body);
    }
    m_esParser.ParseFrameInfo(body, frame);
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    m_frameHelper.FillFrameInfo(frame);
}

}  // namespace Korvane::Tessaro
