/*
 * Turns a sample of the file into a frame by reading it, rewriting NAL lengths as start codes, and
 * putting a codec or ADTS header in front where one is due. LoadFrame delivers the bytes, while
 * MeasureFrame works out the lengths alone unless the picture has to be parsed. With read-ahead,
 * samples come out of a run kept for each track; otherwise they are read directly behind the
 * prefix. The frame's bytes lie in the loader's own buffers, which later calls reuse.
 */
#include "fileanalzyer/mp4/sampleloader.h"

#include "avocet/h264syntax.h"
#include "hestra/logging.h"
#include "streamanalzyer/adts.h"
#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

// LoadVideo and MeasureFrame both search only this far, so they agree on whether a key frame gets
// the codec header.
constexpr size_t kSpsWindow = 256;

// The pictures of a quarter of a second at 8 Mbit/s come with one read.
constexpr size_t kRunSize = 256 * kKiB;
// Sound is read ahead by so many frames at most: its chunks lie among the pictures, and a read that ran over
// them would be mostly pictures.
constexpr size_t kSoundRunFrames = 64;

// Whether an SPS begins near the start of a sample that still has its NAL lengths.
bool HasSps(ByteSpan sample)
{
    CByteReader reader(Slice(sample, 0, kSpsWindow));
    // The margin ensures that a NAL byte stands behind the length. With a NAL of 2 bytes first,
    // the next length is at 6 and the type of the second NAL is read at 10.
    while (reader.Remaining() > sizeof(uint32_t) + 1) {
        const uint32_t length = reader.U32BE();
        if (length == 0) {
            TZ_LOG_WARN("AVC NAL has error length! %d\n", 0);
            return false;
        }
        if (H264::TypeOf(reader.Rest()[0]) == H264::kSps) {
            return true;
        }
        reader.Skip(length);
    }
    return false;
}

bool MayHaveOwnSps(const TZ_FRAME_INFO& frame)
{
    return IsVideoIFrame(frame) && frame.encodeType == TZ_VIDEO_H264;
}

// Pictures of other codecs are taken for the key frames they claim to be.
bool NeedsParser(const TZ_FRAME_INFO& frame)
{
    return frame.valid == TZ_STATUS_NEEDS_ES &&
           (frame.encodeType == TZ_VIDEO_H264 || frame.encodeType == TZ_VIDEO_MPEG4);
}

}  // namespace

size_t CSampleLoader::GetPrefixLimit(const CTrackBox& track, const TZ_FRAME_INFO& frame)
{
    // An upper bound: LoadAudio adds the header only if the configuration can be read, and
    // LoadVideo leaves the codec header off when the sample brings its own SPS.
    if (frame.frameType == TZ_FRAME_AUDIO) {
        return track.GetCodecHeader().empty() ? 0 : kAdtsHeaderSize;
    }
    return IsVideoIFrame(frame) ? track.GetCodecHeader().size() : 0;
}

bool CSampleLoader::LoadFrame(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame)
{
    return frame.frameType == TZ_FRAME_AUDIO ? LoadAudio(file, track, offset, frame)
                                             : LoadVideo(file, track, offset, frame);
}

bool CSampleLoader::MeasureFrame(CFileReader& file, const CTrackBox& track, int64_t offset,
                                 TZ_FRAME_INFO& frame)
{
    if (NeedsParser(frame)) {
        return LoadVideo(file, track, offset, frame);
    }
    const size_t size = track.GetFrameSize(frame);
    // A key frame of 5000 bytes with a codec header of 40 counts as 5040, or as 5000 if it has its
    // own SPS.
    const bool ownSps = MayHaveOwnSps(frame) && HasSps(file.View(offset, std::min(size, kSpsWindow)));
    frame.frameDataLen = static_cast<int32_t>(size + (ownSps ? 0 : GetPrefixLimit(track, frame)));
    frame.frameBodyLen = frame.frameDataLen;
    frame.valid = TZ_STATUS_OK;
    return !file.Failed();
}

// Sound without a header is handed out where it lies in the run read ahead.
bool CSampleLoader::LoadAudio(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame)
{
    const size_t size = track.GetFrameSize(frame);
    const auto config = ReadAacConfig(track.GetCodecHeader());
    // For samples of 400 bytes the run is 25600 bytes, well under kRunSize.
    const MutableByteSpan sample =
        m_readsAhead ? ReadAhead(m_audioRun, file, offset, size, std::min(kRunSize, kSoundRunFrames * size))
                     : MutableByteSpan();
    if (m_readsAhead && sample.size() != size) {
        return false;
    }
    if (m_readsAhead && !config) {
        SetBytes(frame, sample);
        return true;
    }
    m_audio.Clear();
    if (config) {
        // Made anew for each sample, because the header depends on the sample's size.
        m_audio.Append(MakeLowComplexityAdtsHeader(*config, size));
    }
    if (m_readsAhead) {
        m_audio.Append(sample);
    } else if (!file.Read(offset, m_audio.Extend(size))) {
        return false;
    }
    SetBytes(frame, m_audio.View());
    return true;
}

bool CSampleLoader::LoadVideo(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame)
{
    const ByteSpan codecHeader = track.GetCodecHeader();
    // The header is copied only while the buffer is empty and then stays in front, so a loader has
    // to keep to one video track.
    if (m_video.IsEmpty()) {
        m_video.Append(codecHeader);
    }
    m_video.Truncate(codecHeader.size());
    const size_t size = track.GetFrameSize(frame);
    const MutableByteSpan sample =
        m_readsAhead ? ReadAhead(m_videoRun, file, offset, size, kRunSize) : m_video.Extend(size);
    const bool read = m_readsAhead ? sample.size() == size : file.Read(offset, sample);
    if (!read) {
        return false;
    }
    // Has to come before the conversion below, which overwrites the NAL lengths that HasSps
    // follows.
    const bool ownSps = MayHaveOwnSps(frame) && HasSps(sample);
    if (frame.encodeType == TZ_VIDEO_H264 || frame.encodeType == TZ_VIDEO_H265) {
        LengthPrefixToStartCode(sample);
    }
    // The parser may change the subtype, so the prefix is decided after it. NeedsParser looks at
    // the status, so that is settled after it too.
    if (NeedsParser(frame)) {
        ParsePicture(codecHeader, sample, frame);
    }
    frame.valid = TZ_STATUS_OK;
    const bool prefixed = IsVideoIFrame(frame) && !ownSps;
    // Without read-ahead the sample already lies behind the header in m_video.
    if (prefixed && m_readsAhead) {
        m_video.Append(sample);
    }
    SetBytes(frame, prefixed ? m_video.View() : sample);
    return true;
}

MutableByteSpan CSampleLoader::ReadAhead(Run& run, CFileReader& file, int64_t offset, size_t size,
                                         size_t runSize)
{
    const int64_t runEnd = run.offset + static_cast<int64_t>(run.bytes.size());
    // Bytes before `unused` may have had their lengths overwritten by LoadVideo, so going back
    // needs a new read. A run that ends at 263144 cannot serve 500 bytes at 263000 either, and is
    // replaced by one that begins there.
    if (offset < run.unused || offset > runEnd || size > static_cast<uint64_t>(runEnd - offset)) {
        const auto inFile = static_cast<uint64_t>(std::max<int64_t>(file.Length() - offset, 0));
        // Near the end of the file the run shrinks to what is left, but never below the sample, so
        // a sample that is cut off shows as a short read.
        const size_t wanted = std::max(size, static_cast<size_t>(std::min<uint64_t>(runSize, inFile)));
        run.buffer.Clear();
        run.bytes = run.buffer.Extend(wanted);
        run.bytes = run.bytes.first(file.ReadSome(offset, run.bytes, size));
        run.offset = offset;
        if (run.bytes.size() < size) {
            return {};
        }
    }
    run.unused = offset + static_cast<int64_t>(size);
    return run.bytes.subspan(static_cast<size_t>(offset - run.offset), size);
}

void CSampleLoader::ParsePicture(ByteSpan codecHeader, ByteSpan sample, TZ_FRAME_INFO& frame)
{
    // The parser works on a copy, and only the three fields at the end are taken over, so nothing
    // else that it sets reaches the frame.
    TZ_FRAME_INFO parsed = frame;
    if (!m_esParser) {
        m_esParser = CreateESParser(frame.encodeType);
        m_esParser->ParseFrameInfo(codecHeader, parsed);  // for the parameter sets, which it keeps
        parsed = frame;
    }
    parsed.frameSubType = TZ_SUBTYPE_P;  // what stays of MPEG-4 without a picture
    m_esParser->ParseFrameInfo(sample, parsed);
    frame.frameSubType = parsed.frameSubType;
    frame.frameRate = parsed.frameRate;
    frame.pictureStructure = parsed.pictureStructure;
}

}  // namespace Korvane::Tessaro
