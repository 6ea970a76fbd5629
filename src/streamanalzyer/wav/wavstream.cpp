#include "streamanalzyer/wav/wavstream.h"

#include "streamanalzyer/audioformat.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kDefaultFrameSize = 4096;

size_t FrameSizeOf(const WaveFormat& format)
{
    return format.tag == kWaveImaAdpcm && format.blockSize != 0 ? format.blockSize : kDefaultFrameSize;
}

}  // namespace

// Samples that lost a stretch go on in step with the frames before; input that the host cleared begins anew.
void CWavStream::OnInputDropped(DropReason reason)
{
    if (m_phase == Phase::kSamples && reason == DropReason::kFailed) {
        return;
    }
    m_nextOffset = 0;
    if (m_phase == Phase::kChunks || reason == DropReason::kCleared) {
        m_phase = Phase::kForm;
    }
}

// The frames whose bytes were dropped are lost; the next one begins where it would have.
void CWavStream::SkipLostFrames(const CLogicData& data)
{
    const size_t frameSize = FrameSizeOf(m_format);
    const int64_t lost = data.OffsetOf(0) - m_nextOffset;
    if (lost > 0) {
        const uint64_t skipped = std::min<uint64_t>(
            (static_cast<uint64_t>(lost) + frameSize - 1) / frameSize * frameSize, m_bytesLeft);
        m_nextOffset += static_cast<int64_t>(skipped);
        m_bytesLeft -= static_cast<size_t>(skipped);
    }
}

// Behind the samples another form may begin.
size_t CWavStream::CutFrames(CLogicData& data)
{
    for (;;) {
        if (m_phase == Phase::kForm) {
            FindForm(data);
        }
        if (m_phase == Phase::kChunks) {
            FindDataChunk(data);
        }
        if (m_phase == Phase::kSamples) {
            SkipLostFrames(data);
        }
        const size_t position = data.ClampedPositionOf(m_nextOffset);
        if (m_phase != Phase::kSamples) {
            return position;
        }
        const size_t needed = CutSamples(data, position);
        if (m_phase == Phase::kSamples) {
            return needed;
        }
    }
}

void CWavStream::FindForm(CLogicData& data)
{
    const size_t from = data.ClampedPositionOf(m_nextOffset);
    const size_t form = data.FindWord(from, FourCC("WAVE"));
    if (form == kNotFound) {
        m_nextOffset = data.OffsetOf(data.SearchedUpTo(from));
    } else {
        m_nextOffset = data.OffsetOf(form + sizeof(uint32_t));
        m_phase = Phase::kChunks;
    }
}

void CWavStream::FindDataChunk(CLogicData& data)
{
    for (size_t at = 0;
         data.IsValidRange(at = data.ClampedPositionOf(m_nextOffset), RiffChunkHeader::kSize);) {
        const RiffChunkHeader chunk(data.Reader(at, RiffChunkHeader::kSize));
        const size_t content = at + RiffChunkHeader::kSize;
        if (chunk.id == FourCC("data")) {
            m_nextOffset = data.OffsetOf(content);
            m_bytesLeft = chunk.size;
            m_phase = Phase::kSamples;
            return;
        }
        // Only the samples outgrow a frame; a longer chunk of any other kind is no chunk, and a form is
        // looked for again.
        if (chunk.size > kMaxFrameSize) {
            m_nextOffset = data.OffsetOf(at);
            m_phase = Phase::kForm;
            return;
        }
        if (chunk.id == FourCC("fmt ")) {
            const size_t size = std::min<size_t>(chunk.size, WaveFormat::kSize);
            if (!data.Await(content, size)) {
                return;
            }
            m_format = WaveFormat(data.Reader(content, size));
        }
        m_nextOffset += static_cast<int64_t>(chunk.Stride());
    }
}

size_t CWavStream::CutSamples(CLogicData& data, size_t position)
{
    while (m_bytesLeft != 0) {
        size_t length = std::min(FrameSizeOf(m_format), m_bytesLeft);
        // A file that was cut off, or written where its size could not be set afterwards, ends the samples.
        if (data.PassesEndOfFile(position, length)) {
            m_bytesLeft = length = data.EndOfFilePosition() - position;
        }
        if (length == 0 || !data.Await(position, length)) {
            return position;
        }
        TZ_FRAME_INFO frame{};
        FillAudioInfo(frame);
        SetBytes(frame, data.GetData(position, length));
        frame.frameSeq = m_frameHelper.NextAudioSeq();
        data.SetFrameOffsets(position, position, position + length);
        Emit(frame);
        position += length;
        m_bytesLeft -= length;
        m_nextOffset = data.OffsetOf(position);
    }
    m_phase = Phase::kForm;
    return position;
}

void CWavStream::FillAudioInfo(TZ_FRAME_INFO& frame) const
{
    frame.frameType = TZ_FRAME_AUDIO;
    frame.streamType = TZ_STREAM_WAV;
    SetWaveAudioFormat(frame, m_format);
}

}  // namespace Korvane::Tessaro
