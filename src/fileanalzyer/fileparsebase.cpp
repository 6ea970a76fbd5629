#include "fileanalzyer/fileparsebase.h"

namespace Korvane::Tessaro {
namespace {

constexpr int64_t kBlockSize = kMiB;

// Stands in for the start code that many parsers want to see behind the last frame.
constexpr uint8_t kClosingBytes[] = {0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

Result CFileParseBase::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    return ParseFileSegment(file, sink, 0, INT64_MAX);
}

Result CFileParseBase::ParseFileSegment(const FilePtr& file, IIndexCallBack& sink, int64_t start,
                                        int64_t length)
{
    m_sink = &sink;
    m_segmentStart = start;
    OpenOwnFile(*file);
    CFileReader reader(file);
    const int64_t totalBytes = std::min(length, std::max<int64_t>(reader.Length() - start, 0));
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);

    for (size_t count = 1; count != 0 && !StopRequested() && !reader.Failed();) {
        const auto wanted = static_cast<size_t>(std::min(kBlockSize, length - m_bytesRead));
        count = reader.ReadSome(start + m_bytesRead, {block.get(), wanted});
        m_bytesRead += static_cast<int64_t>(count);
        Parse({block.get(), count});
        SetProgress(m_bytesRead, totalBytes);
    }
    // A failed read ends no file: a frame that waits for the bytes behind it is not known to be whole.
    if (!reader.Failed()) {
        m_parseData.MarkEndOfFile();
        Parse(kClosingBytes);
    }
    return reader.Failed() && !StopRequested() ? TZ_ERR_FILE_READ : m_result;
}

// The pass goes on after a failure, and answers the first.
void CFileParseBase::Parse(ByteSpan block)
{
    if (!block.empty()) {
        m_parseData.SetData(block);
        const Result result = Parser().ParseData(m_parseData, *this);
        m_result = m_result == TZ_SUCCESS ? result : m_result;
    }
}

void CFileParseBase::OnFrame(const TZ_FRAME_INFO& frame)
{
    const FrameOffsets& offsets = m_parseData.GetFrameOffsets();
    const bool tookClosingBytes = offsets.end > m_bytesRead;
    if (!tookClosingBytes) {
        IndexFrame({m_segmentStart + offsets.body, m_segmentStart + offsets.frame}, frame);
    }
}

Result CFileParseBase::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    RereadCopies().Clear();
    if (frame.frameDataLen < 1) {
        return TZ_ERR_NULL_PARAM;
    }
    const auto copy = Reread(position.frameOffset, static_cast<size_t>(frame.frameDataLen));
    if (!copy) {
        return TZ_ERR_FILE_READ;
    }
    RelocateFrame(frame, *copy);
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
