#include "streamanalzyer/hik/hikpsstream.h"

namespace Korvane::Tessaro {

size_t CHikPsStream::CutFrames(CLogicData& data)
{
    size_t position = 0;
    m_headerFound = m_headerFound || FindHeader(data, position);
    if (m_headerFound) {
        NoteResult(m_demux.InputData(data, position, *this));
    }
    return position;
}

// The stream begins behind a media header or at a pack, whichever comes first.
bool CHikPsStream::FindHeader(CLogicData& data, size_t& position)
{
    constexpr std::array kPrefixes = {PrefixOf(kHikMediaHeaderMagic), kStartCodePrefix};
    position = data.FindWord(
        0, kPrefixes, [](uint32_t word) { return word == kHikMediaHeaderMagic || word == kPackStartCode; });
    if (position == kNotFound) {
        position = data.SearchedUpTo(0);
        return false;
    }
    if (data.WordAt(position) == kPackStartCode) {
        return true;
    }
    if (!data.Await(position, kHikMediaHeaderSize)) {
        return false;
    }
    CByteReader header = data.Reader(position, kHikMediaHeaderSize);
    m_demux.SetFileHeader(
        {.channels = header.At(14).U8(), .bitsPerSample = header.U8(), .samplesPerSec = header.S32LE()});
    position += kHikMediaHeaderSize;
    return true;
}

bool CHikPsStream::InputFrame(TZ_FRAME_INFO& frame)
{
    const ByteSpan stored = DataOf(frame);
    const auto inner = m_demux.InputFrame(stored);
    if (inner) {
        frame = Numbered(*inner);
        SetData(frame, stored);
    }
    return inner.has_value();
}

TZ_FRAME_INFO CHikPsStream::Numbered(TZ_FRAME_INFO frame)
{
    if (frame.frameType == TZ_FRAME_VIDEO) {
        frame.frameSeq = m_frameHelper.NextVideoSeq();
    } else if (frame.frameType == TZ_FRAME_AUDIO) {
        frame.frameSeq = m_frameHelper.NextAudioSeq();
    }
    return frame;
}

}  // namespace Korvane::Tessaro
