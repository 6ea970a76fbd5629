#include "fileanalzyer/mp4/mp4file.h"

#include "base/error.h"
#include "hestra/logging.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kScanWindow = kKiB;
constexpr size_t kTypeSize = sizeof(uint32_t);
constexpr uint32_t kLargeSizeFollows = 1;

constexpr uint32_t kTopLevelBoxes[] = {FourCC("ftyp"), FourCC("pdin"), FourCC("moof"),
                                       FourCC("mfra"), FourCC("mdat"), FourCC("free"),
                                       FourCC("skip"), FourCC("meta"), FourCC("moov")};

bool IsTopLevelBox(uint32_t type)
{
    return std::ranges::find(kTopLevelBoxes, type) != std::end(kTopLevelBoxes);
}

// The position of the first known type, or kNotFound.
size_t FindTopLevelBox(ByteSpan window)
{
    for (size_t at = 0; at + kTypeSize <= window.size(); ++at) {
        if (IsTopLevelBox(LoadU32BE(&window[at]))) {
            return at;
        }
    }
    return kNotFound;
}

uint64_t TopLevelSizeOf(ByteSpan box)
{
    const bool large = Mp4::SizeOf(box) == kLargeSizeFollows && Mp4::TypeOf(box) == FourCC("mdat");
    return large ? CByteReader(box).At(Mp4::kBoxHeaderSize).U64BE() : Mp4::SizeOf(box);
}

// Whether a movie fragment follows among the top-level boxes from `position` on.
bool FindsFragment(CFileReader& reader, int64_t position)
{
    for (;;) {
        const ByteSpan box = reader.View(position, Mp4::kBoxHeaderSize + sizeof(uint64_t));
        if (box.size() < Mp4::kBoxHeaderSize) {
            return false;
        }
        if (Mp4::TypeOf(box) == FourCC("moof")) {
            return true;
        }
        const uint64_t size = TopLevelSizeOf(box);
        if (size < Mp4::kBoxHeaderSize || !reader.Contains(position, size)) {
            return false;
        }
        position += static_cast<int64_t>(size);
    }
}

}  // namespace

Result CMP4File::IndexFile(CFileReader& reader, IIndexCallBack& sink)
{
    const auto moovOffset = FindMoovBox(reader);
    if (!moovOffset) {
        TZ_LOG_ERROR("No Moov Found \n");
        return TZ_ERR_FILE_FORMAT;
    }
    CFrameGuard guard(reader);
    const Result result = CatchOutOfMemory([&] { return ParseMoov(reader, *moovOffset, guard); });
    if (result != TZ_SUCCESS) {
        TZ_LOG_ERROR("ParseMoov Failed \n");
        return result;
    }
    // The samples in movie fragments are not read. Those that the movie box lists are indexed all the same,
    // and the pass says that it has not seen all.
    const uint64_t moovSize =
        TopLevelSizeOf(reader.View(*moovOffset, Mp4::kBoxHeaderSize + sizeof(uint64_t)));
    if (m_movie.IsFragmented() && reader.Contains(*moovOffset, moovSize) &&
        FindsFragment(reader, *moovOffset + static_cast<int64_t>(moovSize))) {
        guard.NoteResult(TZ_ERR_FILE_TYPE_UNSUPPORTED);
    }
    MEDIA_FILE_INFO info = m_movie.GetFileInfo();
    if (info.frameCount != 0) {
        info.fileLength = static_cast<uint32_t>(reader.Length());
        sink.OnFileInfo(info);
        BuildIndex(reader, sink, guard, m_movie.GetSampleCount());
    }
    return guard.GetResult();
}

// Boxes of a known type are skipped by their size. Through anything else, a recorder's own header for one,
// the scan searches for the next of them.
std::optional<int64_t> CMP4File::FindMoovBox(CFileReader& reader) const
{
    for (int64_t position = 0; !StopRequested();) {
        const ByteSpan window = reader.View(position, kScanWindow);
        if (window.size() < kTypeSize) {
            break;
        }
        TZ_LOG_DEBUG("Read %d Bytes\n", static_cast<int>(window.size()));
        const size_t typePosition = FindTopLevelBox(window);
        if (typePosition == kNotFound) {
            // The windows overlap, for a type that lies across two.
            position += static_cast<int64_t>(window.size() - (kTypeSize - 1));
            continue;
        }
        const int64_t start = position + static_cast<int64_t>(typePosition) - int64_t{Mp4::kBoxTypeOffset};
        const ByteSpan box = reader.View(start, Mp4::kBoxHeaderSize + sizeof(uint64_t));
        if (Mp4::TypeOf(box) == FourCC("moov")) {
            return start;
        }
        const uint64_t size = TopLevelSizeOf(box);
        if (size <= Mp4::kBoxTypeOffset || !reader.Contains(start, size)) {
            break;
        }
        position = start + static_cast<int64_t>(size);
    }
    return std::nullopt;
}

// A movie box that was cut off still serves for the samples it has come to describe.
Result CMP4File::ParseMoov(CFileReader& reader, int64_t offset, CFrameGuard& guard)
{
    const uint32_t stated = Mp4::SizeOf(reader.View(offset, Mp4::kBoxHeaderSize));
    const auto size = static_cast<size_t>(std::min<int64_t>(stated, reader.Length() - offset));
    if (size < Mp4::kBoxHeaderSize) {
        return TZ_ERR_FILE_FORMAT;
    }
    const auto moov = std::make_unique_for_overwrite<uint8_t[]>(size);
    if (!m_movie.Parse({moov.get(), reader.ReadSome(offset, {moov.get(), size})})) {
        return TZ_ERR_FILE_FORMAT;
    }
    if (size < stated || m_movie.LacksChunkOffsets()) {
        guard.NoteResult(TZ_ERR_FILE_READ);
    }
    m_movie.ReadFirstSamples(reader);
    return TZ_SUCCESS;
}

// `sampleCount` counts samples, and a frame may hold several.
void CMP4File::BuildIndex(CFileReader& reader, IIndexCallBack& sink, CFrameGuard& guard, uint32_t sampleCount)
{
    CSampleLoader loader(CSampleLoader::Order::kFile);
    bool loadFrames = true;
    for (uint32_t done = 0; done < sampleCount && !StopRequested() && !guard.Exhausted() && !reader.Failed();
         done = m_movie.GetSamplesDone()) {
        FILE_INDEX_INFO record{};
        if (!m_movie.GetNextFrame(record)) {
            TZ_LOG_WARN("FrameCount not correctly! expect %d, actually %d", static_cast<int>(sampleCount),
                        static_cast<int>(done + 1));
            return;
        }
        auto& [position, frame] = record;
        const CTrackBox& track = m_movie.TrackOf(frame);
        const int64_t offset = position.frameOffset;
        const uint32_t size = track.GetFrameSize(frame);
        // An empty sample is no frame, and its offset is the key of the next one.
        if (size != 0 && guard.Admit(offset, size, CSampleLoader::GetPrefixLimit(track, frame))) {
            const bool read = loadFrames ? loader.LoadFrame(reader, track, offset, frame)
                                         : loader.MeasureFrame(reader, track, offset, frame);
            if (read && sink.OnIndex(position, frame) < 0) {
                loadFrames = false;
            }
        }
        SetProgress(done, sampleCount);
    }
}

Result CMP4File::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    const bool read =
        m_rereadLoader.LoadFrame(OwnFile(), m_movie.TrackOf(frame), position.frameOffset, frame);
    return read ? TZ_SUCCESS : TZ_ERR_FILE_READ;
}

}  // namespace Korvane::Tessaro
