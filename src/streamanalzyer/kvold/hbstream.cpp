#include "streamanalzyer/kvold/hbstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kChunkHeaderSize = 16;
constexpr uint32_t kChunkPayloadSize = 1024;

}  // namespace

bool CHBStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    return CurrentCode() == kPureAudioCode
               ? ParseAudioFrame(data, start, kLongAudioHeaderSize, TZ_STREAM_HB, frame)
               : TakeFrame(data, start, kChunkHeaderSize, kChunkPayloadSize, frame);
}

void CHBStream::OnFrameParsed(TZ_FRAME_INFO& frame)
{
    if (frame.valid != TZ_STATUS_OK) {
        LoseStep();
    } else if (frame.frameType == TZ_FRAME_AUDIO) {
        Emit(frame);
    } else if (CheckChunkSequence(CByteReader(DataOf(frame)))) {
        OnChunk(BodyOf(frame));
    }
}

// False for the chunk behind a gap.
bool CHBStream::CheckChunkSequence(CByteReader header)
{
    const uint8_t rate = header.At(5).U8();
    const uint16_t size = header.U16LE();
    const ChunkFormat format = {Bits(rate, 3, 5), Bits(size, 3, 6), Bits(size, 9, 7)};
    if (m_format.widthInBlocks != 0 && format != m_format) {
        LoseStep();
    }
    m_format = format;

    const uint32_t number = header.At(12).U32LE();
    if (m_nextChunkSeq && number != *m_nextChunkSeq) {
        LoseStep();
        return false;
    }
    m_nextChunkSeq = number + 1;
    return true;
}

void CHBStream::OnChunk(ByteSpan payload)
{
    if (m_syncState == SyncState::kLost) {
        RestartVideo();
        return;
    }
    m_innerData.SetData(payload);
    if (const Result result = m_mpeg4Stream.ParseData(m_innerData, *this); result != TZ_SUCCESS) {
        NoteResult(result);
        RestartVideo();
    }
}

void CHBStream::OnFrame(const TZ_FRAME_INFO& inner)
{
    if (IsVideoIFrame(inner)) {
        m_syncState = SyncState::kInStep;
    }
    if (inner.frameType != TZ_FRAME_VIDEO || m_syncState != SyncState::kInStep) {
        return;
    }
    // The inner buffer holds the frame only until the next chunk, which may come in the same call.
    TZ_FRAME_INFO frame = inner;
    SetBytes(frame, FrameCopies().Add(DataOf(inner)));
    frame.streamType = TZ_STREAM_HB;
    frame.frameRate = static_cast<int32_t>(m_format.frameRate);
    Emit(frame);
}

void CHBStream::LoseStep()
{
    m_nextChunkSeq.reset();
    m_syncState = SyncState::kLost;
}

void CHBStream::RestartVideo()
{
    m_innerData.DropAll();
    m_mpeg4Stream.OnInputDropped(DropReason::kFailed);
    m_syncState = SyncState::kAwaitingKeyFrame;
}

}  // namespace Korvane::Tessaro
