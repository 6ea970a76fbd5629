/*
 * Turns H3c parts into audio and video frames. A part is awaited whole and then handled by kind:
 * audio is emitted at once without its header, while video payloads gather in one buffer until a
 * part carries the last-part flag. The buffer and the lost flag live on between parts and between
 * calls.
 */
#include "streamanalzyer/makers/h3cstream.h"

#include <utility>

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kHeaderSize = 24;
constexpr uint8_t kLastPartFlag = 0x80;
constexpr CodePair kFrameTypes[] = {{0, TZ_FRAME_AUDIO}, {6, TZ_FRAME_VIDEO}};

}  // namespace

void CH3cStream::OnInputDropped(DropReason reason)
{
    // Any other reason clears the flag, so the next video part begins a new frame.
    m_frameIsLost = reason == DropReason::kFailed;
    m_frame.Truncate(0);
}

bool CH3cStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    CByteReader header = data.Reader(start, kHeaderSize);
    m_isLastPart = (header.At(12).U8() & kLastPartFlag) != 0;
    frame.streamType = TZ_STREAM_H3C;
    frame.frameType = MapCode(kFrameTypes, header.At(17).U8(), TZ_FRAME_NONE);
    // The length is read on from where the kind byte ends, so these two reads must keep their
    // order.
    const size_t size = kHeaderSize + header.U16LE();
    // The size is never below 24, so an incomplete header waits here as well.
    if (!data.Await(start, size)) {
        return false;
    }
    SetBytes(frame, data.GetData(start, size), kHeaderSize);
    return true;
}

void CH3cStream::OnFrameParsed(TZ_FRAME_INFO& part)
{
    if (part.frameType == TZ_FRAME_AUDIO) {
        EmitAudio(part);
    } else if (part.frameType == TZ_FRAME_VIDEO) {
        AddVideoPart(part);
    }
}

void CH3cStream::EmitAudio(TZ_FRAME_INFO& part)
{
    SetBytes(part, BodyOf(part));
    part.samplesPerSec = 8000;
    part.bitsPerSample = 16;
    part.channels = 1;
    part.frameSeq = m_frameHelper.NextAudioSeq();
    Emit(part);
}

void CH3cStream::AddVideoPart(TZ_FRAME_INFO& part)
{
    m_frameIsLost = m_frameIsLost || !Assemble(m_frame, BodyOf(part));
    // The flag is cleared on the last part alone: if the first of three parts fails, the other two
    // are skipped and gathering then starts afresh. A lost frame takes no sequence number.
    if (!m_isLastPart || std::exchange(m_frameIsLost, false)) {
        return;
    }
    SetBytes(part, m_frame.Take());
    part.encodeType = TZ_VIDEO_H264_ALT;
    part.deinterlace = TZ_DEINTERLACE_DEFAULT;
    m_parser.ParseFrameInfo(BodyOf(part), part);
    part.frameSeq = m_frameHelper.NextVideoSeq();
    Emit(part);
}

}  // namespace Korvane::Tessaro
