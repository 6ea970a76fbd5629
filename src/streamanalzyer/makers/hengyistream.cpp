/*
 * Cuts HengYi input into frames on top of the shared maker scheme. Before the first frame it looks
 * for the first code of the stream, and if that is a file header, takes the frame rate and audio
 * rate from it. The base class then does the cutting and calls back here to read headers and to
 * fill in those stored rates.
 */
#include "streamanalzyer/makers/hengyistream.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kFileHeaderCode = StartCode(0xC6);
constexpr size_t kFileHeaderSize = 19;
constexpr size_t kHeaderSize = 22;
constexpr uint64_t kUncounted = 18;
constexpr CodePair kFrameTypes[] = {{1, TZ_FRAME_VIDEO}, {2, TZ_FRAME_VIDEO}, {8, TZ_FRAME_AUDIO}};

}  // namespace

CHengYiStream::CHengYiStream() : CMakerStream({TZ_STREAM_HENGYI, kHeaderSize, kStartCodePrefixes}) {}

size_t CHengYiStream::CutFrames(CLogicData& data)
{
    if (!m_pastFirstCode) {
        const auto isCode = [](uint32_t word) { return word == kFileHeaderCode || word == kSync; };
        const size_t first = data.FindWord(0, kStartCodePrefixes, isCode);
        if (first == kNotFound) {
            return data.SearchedUpTo(0);
        }
        // A file header that is still incomplete leaves m_pastFirstCode unset, so it is found and
        // read again when more input is there.
        if (data.WordAt(first) == kFileHeaderCode && !ReadFileHeader(data, first)) {
            return first;
        }
        m_pastFirstCode = true;
    }
    return CMakerStream::CutFrames(data);
}

bool CHengYiStream::ReadFileHeader(CLogicData& data, size_t start)
{
    CByteReader header = data.Reader(start, kFileHeaderSize);
    m_frameRate = header.At(10).U16LE();
    m_samplesPerSec = header.U16LE();
    return header.Ok();
}

MakerHeader CHengYiStream::ReadHeader(CByteReader header) const
{
    const auto frameType = FindCode(kFrameTypes, header.At(4).U8());
    if (!frameType) {
        return {};
    }
    // The stated length includes the last 4 bytes of the header: 104 gives a frame of 122 bytes
    // with a payload of 100, and anything below 4 gives less than the header size and is rejected.
    return {
        .headerSize = kHeaderSize, .frameSize = kUncounted + header.At(14).U32LE(), .frameType = *frameType};
}

void CHengYiStream::CompleteVideo(CByteReader /*header*/, TZ_FRAME_INFO& frame)
{
    // Without a stated rate, the one found in the payload stays.
    if (m_frameRate != 0) {
        frame.frameRate = m_frameRate;
    }
}

void CHengYiStream::CompleteAudio(TZ_FRAME_INFO& frame)
{
    frame.samplesPerSec = m_samplesPerSec;
    frame.channels = 1;
    frame.bitsPerSample = 16;
    frame.frameSeq = FrameHelper().NextAudioSeq();
}

}  // namespace Korvane::Tessaro
