#include "fileanalzyer/mkv/mkvfile.h"

#include "base/startcode.h"
#include "fileanalzyer/mkv/mkvseekhead.h"
#include "hestra/logging.h"

namespace Korvane::Tessaro {
namespace {

// A file without an EBML header.
constexpr Result kNoEbmlHeader = TZ_ERR_FILE_SIZE_ZERO;

constexpr size_t kScanWindow = 64 * kKiB;

// The EBML header, the seek head and the Tracks are read whole up to this size.
constexpr size_t kMaxHeaderElementSize = kMiB;

// Enough for the head of a block without lacing, and of most with it.
constexpr size_t kFirstBlockLook = 256;

std::optional<Ebml::ElementHeader> ReadHeaderAt(CFileReader& reader, int64_t position)
{
    return Ebml::ReadElementHeader(reader.View(position, Ebml::kMaxHeaderSize));
}

ByteSpan ViewData(CFileReader& reader, int64_t position, const Ebml::ElementHeader& header)
{
    return reader.View(position + static_cast<int64_t>(header.headerSize),
                       static_cast<size_t>(std::min<uint64_t>(header.size, kMaxHeaderElementSize)));
}

int64_t EndOf(int64_t position, const Ebml::ElementHeader& header)
{
    // Sizes have at most 56 bits, and offsets fewer than 63.
    return position + static_cast<int64_t>(header.TotalSize());
}

// Gives an element of unknown size the size of the children that follow it, up to `end` at most.
void ResolveUnknownSize(CFileReader& reader, int64_t position, Ebml::ElementHeader& header, int64_t end)
{
    if (!header.unknownSize) {
        return;
    }
    const auto headerAt = [&reader](uint64_t at) { return ReadHeaderAt(reader, static_cast<int64_t>(at)); };
    const uint64_t data = static_cast<uint64_t>(position) + header.headerSize;
    header.size =
        Ebml::FindUnknownSizeEnd(headerAt, Ebml::LevelOf(header.id), data, static_cast<uint64_t>(end)) - data;
}

}  // namespace

// The file is whole when it ends with its EBML header or its Segment, and the walk of the Segment ended
// there. A Segment of unknown size, as a live stream is written, lasts to the end of the file.
Result CMKVFile::IndexFile(CFileReader& reader, IIndexCallBack& sink)
{
    const auto start = FindEbmlHeader(reader);
    if (!start) {
        TZ_LOG_ERROR("No EBML header found\n");
        return kNoEbmlHeader;
    }
    Pass pass = {reader, sink};
    int64_t position = *start;
    bool whole = true;
    if (auto ebml = ReadHeaderAt(reader, position)) {
        ResolveUnknownSize(reader, position, *ebml, reader.Length());
        position = SkipVoid(reader, EndOf(position, *ebml));
        if (const auto segment = ReadHeaderAt(reader, position); segment && segment->id == Ebml::kSegment) {
            const int64_t dataStart = position + static_cast<int64_t>(segment->headerSize);
            const int64_t end = segment->unknownSize ? reader.Length() : EndOf(position, *segment);
            position = WalkSegment(pass, dataStart, end, segment->unknownSize);
            whole = position == end;
        }
    }
    SetProgress(1, 1);
    if (pass.result != TZ_SUCCESS) {
        return pass.result;
    }
    return whole && position == reader.Length() ? TZ_SUCCESS : TZ_ERR_FILE_FORMAT;
}

std::optional<int64_t> CMKVFile::FindEbmlHeader(CFileReader& reader) const
{
    for (int64_t position = 0; !StopRequested();) {
        const ByteSpan window = reader.View(position, kScanWindow);
        if (window.size() < sizeof(uint32_t)) {
            break;
        }
        if (const size_t at = FindWord(window, 0, Ebml::kEbmlHeader); at != kNotFound) {
            return position + static_cast<int64_t>(at);
        }
        // The windows overlap, for an ID that lies across two.
        position += static_cast<int64_t>(window.size() - (sizeof(uint32_t) - 1));
    }
    return std::nullopt;
}

// Void elements may pad the space between the EBML header and the Segment.
int64_t CMKVFile::SkipVoid(CFileReader& reader, int64_t position)
{
    for (auto header = ReadHeaderAt(reader, position); header && header->id == Ebml::kVoid && GoesOn(reader);
         header = ReadHeaderAt(reader, position)) {
        position = EndOf(position, *header);
    }
    return position;
}

template <typename Visitor>
int64_t CMKVFile::ForEachChild(CFileReader& reader, int64_t start, int64_t end,
                               std::optional<uint8_t> unknownSizeLevel, Visitor visit)
{
    const bool sizeUnknown = unknownSizeLevel.has_value();
    const uint8_t level = unknownSizeLevel.value_or(0);
    int64_t position = start;
    while (position < end && GoesOn(reader)) {
        auto header = ReadHeaderAt(reader, position);
        if (!header || (sizeUnknown && Ebml::EndsUnknownSize(level, header->id))) {
            break;
        }
        ResolveUnknownSize(reader, position, *header, end);
        if (header->TotalSize() > static_cast<uint64_t>(end - position) ||
            !visit(*header, position + static_cast<int64_t>(header->headerSize))) {
            break;
        }
        position = EndOf(position, *header);
    }
    return position;
}

// Returns where the walk ended: at the end of the Segment when all went well. Elements that run past the end
// are passed by their size all the same, so that a file still being written shows how much it lacks.
int64_t CMKVFile::WalkSegment(Pass& pass, int64_t start, int64_t end, bool unknownSize)
{
    int64_t position = start;
    while (position < end && GoesOn(pass.reader)) {
        auto header = ReadHeaderAt(pass.reader, position);
        if (!header || (unknownSize && Ebml::EndsUnknownSize(Ebml::LevelOf(Ebml::kSegment), header->id))) {
            break;
        }
        if (header->id == Ebml::kCluster) {
            position = IndexCluster(pass, position, *header, end);
            continue;
        }
        ResolveUnknownSize(pass.reader, position, *header, end);
        if (header->id == Ebml::kSeekHead && !m_tracksRead) {
            FollowSeekHead(pass.reader, position, *header, start, end);
        } else if (header->id == Ebml::kTracks && !m_tracksRead) {
            ReadTracks(pass.reader, position, *header);
        }
        position = EndOf(position, *header);
    }
    return position;
}

// Tracks that lie behind the Clusters are read before them. The walk goes on after the seek head, and passes
// the Tracks when it gets there.
void CMKVFile::FollowSeekHead(CFileReader& reader, int64_t position, const Ebml::ElementHeader& header,
                              int64_t segmentStart, int64_t segmentEnd)
{
    CMKVSeekHead seekHead;
    seekHead.Parse(ViewData(reader, position, header));
    if (const auto tracks = seekHead.FindPosition(Ebml::kTracks)) {
        const int64_t tracksPosition = segmentStart + int64_t{*tracks};
        if (auto found = ReadHeaderAt(reader, tracksPosition); found && found->id == Ebml::kTracks) {
            ResolveUnknownSize(reader, tracksPosition, *found, segmentEnd);
            ReadTracks(reader, tracksPosition, *found);
        }
    }
}

void CMKVFile::ReadTracks(CFileReader& reader, int64_t position, const Ebml::ElementHeader& header)
{
    m_tracksRead = true;
    m_tracks.ParseTracks(ViewData(reader, position, header));
}

// A Cluster written live may leave its size unknown; it then ends where the next top-level element begins,
// and its children are walked once, as they are indexed.
int64_t CMKVFile::IndexCluster(Pass& pass, int64_t position, const Ebml::ElementHeader& header,
                               int64_t segmentEnd)
{
    SetProgress(position, pass.reader.Length());
    const int64_t start = position + static_cast<int64_t>(header.headerSize);
    const int64_t end = header.unknownSize ? segmentEnd : EndOf(position, header);
    const auto unknownSizeLevel =
        header.unknownSize ? std::optional(Ebml::LevelOf(Ebml::kCluster)) : std::nullopt;
    const int64_t stop = ForEachChild(
        pass.reader, start, end, unknownSizeLevel, [&](const Ebml::ElementHeader& child, int64_t data) {
            if (child.id == Ebml::kSimpleBlock) {
                IndexBlock(pass, data, child.size);
            } else if (child.id == Ebml::kBlockGroup) {
                ForEachChild(pass.reader, data, data + static_cast<int64_t>(child.size), std::nullopt,
                             [&](const Ebml::ElementHeader& inner, int64_t blockData) {
                                 if (inner.id == Ebml::kBlock) {
                                     IndexBlock(pass, blockData, inner.size);
                                 }
                                 return true;
                             });
            }
            return true;
        });
    return header.unknownSize ? stop : end;
}

void CMKVFile::IndexBlock(Pass& pass, int64_t position, uint64_t size)
{
    // The head of an unlaced block is a few bytes, and its frame is then read straight to the frame buffer
    // rather than through the reader's window. A head that is longer than the first look is looked at whole.
    // A damaged block is one bad frame, which indexes nothing.
    const size_t headSize = static_cast<size_t>(std::min<uint64_t>(size, CMKVCluster::kBlockHeadLimit));
    bool listed = false;
    for (const size_t look : {std::min(headSize, kFirstBlockLook), headSize}) {
        m_cluster.Clear();
        listed = m_cluster.ParseSimpleBlock(pass.reader.View(position, look), size, position);
        if (listed || look == headSize) {
            break;
        }
    }
    if (!listed) {
        TZ_FRAME_INFO frame{};
        frame.streamType = TZ_STREAM_MKV;
        frame.valid = TZ_STATUS_BAD_FRAME;
        pass.sink.OnIndex({position, position}, frame);
        return;
    }
    for (const Rawdata& raw : m_cluster.GetFrames()) {
        if (!GoesOn(pass.reader)) {
            return;
        }
        IndexFrame(pass, raw);
    }
}

// A frame that is not whole in the file gets no record.
void CMKVFile::IndexFrame(Pass& pass, const Rawdata& raw)
{
    const Track_INFO& track = m_tracks.GetTrackInfo(raw.nTrackNumber);
    if (!pass.reader.Contains(raw.nFrameOffset, raw.nFrameLen)) {
        return;
    }
    TZ_FRAME_INFO frame{};
    if (CMKVFrameMaker::CarriesBytes(track)) {
        if (raw.nFrameLen + CMKVFrameMaker::GetPrefixLimit(track) > kMaxFrameSize) {
            pass.result = TZ_ERR_BUFFER_OVERFLOW;
            return;
        }
        if (!m_passMaker.Load(track, pass.reader, raw.nFrameOffset, raw.nFrameLen, frame)) {
            return;
        }
        const std::scoped_lock lock(m_storedLock);
        m_stored.push_back({raw.nFrameOffset, raw.nFrameLen & StoredFrame::kSizeMask, frame.frameDataLen > 0,
                            m_tracks.PositionOf(track)});
    }
    Describe(track, frame);
    pass.sink.OnIndex({raw.nFrameOffset, raw.nFrameOffset}, frame);
}

void CMKVFile::Describe(const Track_INFO& track, TZ_FRAME_INFO& frame)
{
    frame.streamType = TZ_STREAM_MKV;
    frame.encodeType = track.nEncodeType;
    frame.frameType = track.nTrackType;
    if (track.nTrackType == TZ_FRAME_VIDEO) {
        frame.width = static_cast<int32_t>(track.nWidth);
        frame.height = static_cast<int32_t>(track.nHeight);
        frame.frameRate = kDefaultFrameRate;
        frame.frameSeq = ++m_videoCount;
    } else if (track.nTrackType == TZ_FRAME_AUDIO) {
        frame.frameSeq = ++m_audioCount;
        frame.channels = static_cast<int32_t>(track.nChannels);
        frame.samplesPerSec = static_cast<int32_t>(track.dSampleRate);
        frame.bitsPerSample = static_cast<int32_t>(track.nBitsPerSample);
    }
    // A picture that is not read has no type either: no filter or seek may take it for a key frame.
    if (track.nTrackType == TZ_FRAME_VIDEO && !CMKVFrameMaker::CarriesBytes(track)) {
        frame.frameSubType = TZ_SUBTYPE_NONE;
    }
    if (track.encoded) {
        frame.valid = TZ_STATUS_BODY_CHECK;
    }
}

// A frame without bytes is re-read as it was indexed.
Result CMKVFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    std::optional<StoredFrame> stored;
    {
        const std::scoped_lock lock(m_storedLock);
        // A laced frame of no bytes begins where the next one does. Of the frames at one offset, the index
        // keeps the first that was made with bytes, else the first: the re-read makes that one again.
        const auto first = std::ranges::lower_bound(m_stored, position.frameOffset, {}, &StoredFrame::offset);
        auto found = first;
        while (found != m_stored.end() && found->offset == position.frameOffset && !found->madeWithBytes) {
            ++found;
        }
        if (found != m_stored.end() && found->offset == position.frameOffset) {
            stored = *found;
        } else if (first != m_stored.end() && first->offset == position.frameOffset) {
            stored = *first;
        }
    }
    if (!stored) {
        ClearPointers(frame);
        return TZ_SUCCESS;
    }
    if (!m_rereadMaker.Load(m_tracks.AtPosition(stored->track), OwnFile(), stored->offset, stored->size,
                            frame)) {
        return TZ_ERR_FILE_READ;
    }
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
