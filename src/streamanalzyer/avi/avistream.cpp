#include "streamanalzyer/avi/avistream.h"

#include <utility>

#include "streamanalzyer/audioformat.h"
#include "streamanalzyer/avi/avichunk.h"
#include "streamanalzyer/mpegaudio.h"
#include "streamanalzyer/riff.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kListHeaderSize = 12;
constexpr size_t kMaxChunkSize = kMaxFrameSize - RiffChunkHeader::kSize;

// A pad byte and the next chunk's id.
constexpr size_t kLookAhead = 5;

// The audio of a stream without its header list is MP3 when its first chunk shows it: a frame that fills the
// chunk, or one that the header of another follows.
std::optional<WaveFormat> FindMp3(ByteSpan chunk)
{
    const auto header = ReadMpegAudioHeader(chunk);
    if (!header || header->layer != kMpegAudioLayer3) {
        return std::nullopt;
    }
    const auto next = ReadMpegAudioHeader(Slice(chunk, header->frameSize));
    if (header->frameSize != chunk.size() && !(next && SameStream(*next, *header))) {
        return std::nullopt;
    }
    // MP3 has no sample size.
    WaveFormat format;
    format.tag = kWaveMp3;
    format.samplesPerSec = header->samplesPerSec;
    format.channels = static_cast<uint16_t>(header->channels);
    format.bitsPerSample = 0;
    return format;
}

// A record without a frame type takes the loop past bytes that are no frame.
bool PassOver(TZ_FRAME_INFO& frame, size_t length)
{
    frame.frameDataLen = static_cast<int32_t>(length);
    return true;
}

}  // namespace

size_t CAVIStream::CutFrames(CLogicData& data)
{
    const size_t needed = m_endReached ? 0 : CStreamParseBase::CutFrames(data);
    return m_endReached ? data.Size() : needed;
}

bool CAVIStream::IsStartCode(uint32_t word) const
{
    return Avi::IsFrameId(word) || Avi::IsIndexId(word) || (!m_headersRead && Avi::IsListId(word));
}

bool CAVIStream::IsEndCode(uint32_t word) const
{
    return Avi::EndsLikeFrameId(word) || Avi::IsIndexId(word) || Avi::IsListId(word) || word == Avi::kJunk;
}

bool CAVIStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const uint32_t id = CurrentCode();
    if (Avi::IsListId(id)) {
        return ParseHeaders(data, start, frame);
    }
    m_endReached = id == Avi::kLegacyIndex && m_headersRead && !m_header.isOpenDml;
    if (m_endReached || !data.Await(start, RiffChunkHeader::kSize)) {
        return false;
    }
    const uint32_t size = Swap32(*data.WordAt(start + kCodeSize));
    if (Avi::IsIndexId(id)) {
        return PassOver(frame, size > kMaxChunkSize ? kCodeSize : RiffChunkHeader::kSize + size);
    }
    if (Avi::KindOf(id) != Avi::kAudio) {
        m_chunkSubType = Avi::KindOf(id) == Avi::kRawVideo ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    }
    // A chunk whose size no frame can have is no frame: the header list may still come.
    m_headersRead = m_headersRead || size <= kMaxChunkSize;
    return size == 0 ? PassOver(frame, RiffChunkHeader::kSize) : ParseFrameChunk(data, start, size, frame);
}

bool CAVIStream::ParseHeaders(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t list = CurrentCode() == Avi::kRiff ? start + kListHeaderSize : start;
    if (!data.Await(list, kListHeaderSize)) {
        return false;
    }
    const RiffChunkHeader chunk(data.Reader(list, RiffChunkHeader::kSize));
    if (data.WordAt(list + RiffChunkHeader::kSize) != FourCC("hdrl") ||
        chunk.size > kMaxChunkSize - kListHeaderSize) {
        return PassOver(frame, kCodeSize);
    }
    if (!data.Await(list, RiffChunkHeader::kSize + chunk.size)) {
        return false;
    }
    AviHeader header = ReadAviHeader(data.GetData(list, RiffChunkHeader::kSize + chunk.size));
    // Every AVI has a stream; a header list without one is damaged, and the true one may follow.
    if (!header.hasStreams) {
        return PassOver(frame, kCodeSize);
    }
    m_header = header;
    m_headersRead = true;
    return PassOver(frame, list - start + m_header.length);
}

bool CAVIStream::ParseFrameChunk(CLogicData& data, size_t start, uint32_t size, TZ_FRAME_INFO& frame)
{
    frame.streamType = TZ_STREAM_AVI;
    frame.frameType = Avi::KindOf(CurrentCode()) == Avi::kAudio ? TZ_FRAME_AUDIO : TZ_FRAME_VIDEO;
    frame.frameSubType = m_chunkSubType;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    if (size > kMaxChunkSize) {
        return RejectHeader(frame);
    }
    // The bytes behind the last chunk of a file will not come: its end is as good as the next chunk's id.
    const size_t length = RiffChunkHeader::kSize + size;
    if (!data.Await(start, length) || !data.AwaitLookAhead(start, length + kLookAhead)) {
        return false;
    }
    SetBytes(frame, data.GetData(start, length), RiffChunkHeader::kSize);
    return true;
}

void CAVIStream::CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t end = start + static_cast<size_t>(frame.frameDataLen);
    if (frame.frameType != TZ_FRAME_NONE && LacksEndCode(data, end) && LacksEndCode(data, end + 1)) {
        frame.valid = TZ_STATUS_BAD_FRAME;
    }
}

// The payload is looked at only now that its end is certain: a false size may span many other chunks.
void CAVIStream::OnFrameParsed(TZ_FRAME_INFO& frame)
{
    const ByteSpan payload = Slice(DataOf(frame), RiffChunkHeader::kSize, BodyOf(frame).size());
    if (frame.frameType == TZ_FRAME_VIDEO) {
        DescribeVideo(payload, frame);
        Emit(frame);
    } else if (frame.frameType == TZ_FRAME_AUDIO) {
        DescribeAudio(payload, frame);
        Emit(frame);
    }
}

void CAVIStream::DescribeVideo(ByteSpan payload, TZ_FRAME_INFO& frame)
{
    const AviVideoStream& video = m_header.video;
    if (!m_esParser && video.codec != TZ_VIDEO_JPEG) {
        CreateEsParser(payload);
    }
    frame.encodeType = video.codec;
    frame.frameSubType = m_esParser ? m_esParser->GetFrameType(payload) : TZ_SUBTYPE_I;
    if (frame.frameSubType == TZ_SUBTYPE_NONE) {
        frame.valid = frame.valid == TZ_STATUS_OK ? TZ_STATUS_BODY_CHECK : frame.valid;
        return;
    }
    if (m_esParser) {
        m_esParser->ParseFrameInfo(payload, frame);
    }
    if (frame.width == 0 || frame.height == 0) {
        frame.width = video.width;
        frame.height = video.height;
    }
    if (frame.frameRate == 0) {
        frame.frameRate = video.frameRate;
    }
    m_frameHelper.ApplyKeyFrameInfo(frame);
    // A stream joined after its header: the pictures before the first key frame have no size yet, but their
    // codec is known.
    frame.encodeType = frame.encodeType != TZ_ENCODE_NONE ? frame.encodeType : video.codec;
    frame.frameSeq = m_frameHelper.NextVideoSeq();
}

void CAVIStream::DescribeAudio(ByteSpan payload, TZ_FRAME_INFO& frame)
{
    if (!m_header.hasStreams && !std::exchange(m_audioJudged, true)) {
        m_header.audio = FindMp3(payload).value_or(m_header.audio);
    }
    SetWaveAudioFormat(frame, m_header.audio);
    frame.frameSeq = m_frameHelper.NextAudioSeq();
}

// Unless the header names MPEG-4 or H.264, the payload may still show itself to be one of them; without a
// header, also Motion JPEG, whose images could hold what looks like a start code.
void CAVIStream::CreateEsParser(ByteSpan payload)
{
    int32_t& codec = m_header.video.codec;
    if (codec == TZ_VIDEO_MPEG4 || codec == TZ_VIDEO_H264_ALT) {
        m_esParser = CreateESParser(codec);
    } else if (!m_header.hasStreams && Avi::IsJpegImage(payload)) {
        codec = TZ_VIDEO_JPEG;
    } else if ((m_esParser = CreateDetectedESParser(payload))) {
        codec = m_esParser->GetEncodeType() == TZ_VIDEO_MPEG4 ? TZ_VIDEO_MPEG4 : TZ_VIDEO_H264_ALT;
    }
}

}  // namespace Korvane::Tessaro
