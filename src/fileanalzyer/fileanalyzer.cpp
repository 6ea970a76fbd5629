#include "fileanalzyer/fileanalyzer.h"

#include <utility>

#include "fileanalzyer/io/filereader.h"
#include "streamanalzyer/streamtypedetector.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kDetectionBlockSize = kMiB;
constexpr uint32_t kComplete = 100;

}  // namespace

Result DetectFileFormat(const FilePtr& file, int32_t& streamType, std::chrono::milliseconds longestStall)
{
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(kDetectionBlockSize);
    CFileReader reader(file);
    CStreamTypeDetector detector;
    CLogicData probeData;
    streamType = TZ_STREAM_UNKNOWN;
    file->LimitWaiting(longestStall);
    int64_t offset = 0;
    while (streamType == TZ_STREAM_UNKNOWN && offset < kDetectionLimit) {
        const size_t count = reader.ReadSome(offset, {block.get(), kDetectionBlockSize});
        if (count == 0) {
            break;
        }
        offset += static_cast<int64_t>(count);
        probeData.SetData({block.get(), count});
        streamType = detector.Detect(probeData);
    }
    file->LimitWaiting(std::chrono::milliseconds::max());
    // A read that failed or gave up waiting is no end of the file, whatever it brought.
    if (reader.Failed() || !file->IsOpen()) {
        return TZ_ERR_FILE_READ;
    }
    if (streamType == TZ_STREAM_UNKNOWN && offset < kDetectionLimit) {
        probeData.SetData({});
        probeData.MarkEndOfFile();
        streamType = detector.Detect(probeData);
    }
    return TZ_SUCCESS;
}

bool IsIndexable(const TZ_FRAME_INFO& frame)
{
    return frame.valid == TZ_STATUS_OK || frame.valid == TZ_STATUS_BODY_CHECK ||
           frame.valid == TZ_STATUS_BAD_PICTURE;
}

void CFileAnalyzer::SetSliceRange(int64_t start, int64_t length)
{
    if (start >= 0 && length >= 0) {
        m_sliceStart = start;
        m_sliceLength = length;
    }
}

Result CFileAnalyzer::SetEncryptKey(int32_t keyType, const void* key, uint32_t length)
{
    if (!key && length != 0) {
        return TZ_ERR_NULL_PARAM;
    }
    return CatchOutOfMemory([&] {
        const CTZAutoMutexLock lock(m_rereadLock);
        const auto* bytes = static_cast<const uint8_t*>(key);
        m_key.assign(bytes, bytes + length);
        m_keyType = keyType;
        if (m_analyzer) {
            m_analyzer->SetEncryptKey(m_keyType, m_key);
        }
        return TZ_SUCCESS;
    });
}

Result CFileAnalyzer::StartParse(int32_t streamType, const char* path, const FileCallBacks& callBacks)
{
    if (m_worker.IsCurrent()) {
        return TZ_ERR_CREATE_THREAD;
    }
    Close();
    m_callBacks = callBacks;
    const Result result = CatchOutOfMemory([&] { return Start(streamType, path); });
    if (result != TZ_SUCCESS) {
        Close();
        m_error.SetErrorCode(result);
    }
    return result;
}

Result CFileAnalyzer::Start(int32_t streamType, const char* path)
{
    m_closing = std::stop_source();
    m_file = CreateFileManipulate(path, FileMode::kRead, m_closing.get_token());
    if (!m_file->IsOpen()) {
        return TZ_ERR_FILE_OPEN;
    }
    if (streamType == TZ_STREAM_UNKNOWN) {
        if (const Result result = DetectFileFormat(m_file, streamType); result != TZ_SUCCESS) {
            return result;
        }
    }
    auto analyzer = CStreamTypeDetector::CreateFileAnalyzer(streamType);
    if (!analyzer) {
        return TZ_ERR_STREAM_TYPE_UNSUPPORTED;
    }
    const std::scoped_lock lock(m_rereadLock, m_analyzerLock);
    m_analyzer = std::move(analyzer);
    m_analyzer->SetEncryptKey(m_keyType, m_key);
    m_analyzer->StopWhen(m_closing.get_token());
    m_frameLost = false;
    m_indexing = true;
    return m_worker.Start([this] { ThreadProc(); }, m_closing) ? TZ_SUCCESS : TZ_ERR_CREATE_THREAD;
}

void CFileAnalyzer::ThreadProc()
{
    {
        // Start holds the lock until the thread's object is in place, which a callback may come to need.
        const CTZAutoMutexLock started(m_analyzerLock);
    }
    const Result result = CatchOutOfMemory([this] { return RunPass(); });
    m_file->Close();
    m_error.SetErrorCode(result == TZ_SUCCESS && m_frameLost ? TZ_ERR_OUT_OF_MEMORY : result);
    m_indexing = false;
    if (m_callBacks.onIndex) {
        m_callBacks.onIndex(this, nullptr, nullptr, kComplete, m_callBacks.user);
    }
    if (const auto deleter = std::exchange(m_deleter, nullptr)) {
        deleter();
    }
}

Result CFileAnalyzer::RunPass()
{
    if (m_sliceStart < 0) {
        return m_analyzer->ParseFile(m_file, *this);
    }
    return m_sliceLength > 0 ? m_analyzer->ParseFileSegment(m_file, *this, m_sliceStart, m_sliceLength)
                             : TZ_SUCCESS;
}

int32_t CFileAnalyzer::OnIndex(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
{
    if (!IsIndexable(frame)) {
        return 0;
    }
    try {
        if (!m_index.Add(position, frame)) {
            return 0;  // a second frame at an indexed offset, which no re-read could give back
        }
    } catch (const std::bad_alloc&) {
        m_frameLost = true;
        return 0;
    }
    if (!m_callBacks.onIndex) {
        return 0;
    }
    FILE_INDEX_INFO hostCopy = {position, frame};
    const auto progress = static_cast<int32_t>(m_analyzer->GetProcess());
    return m_callBacks.onIndex(this, &hostCopy.frame, &hostCopy.position, progress, m_callBacks.user);
}

void CFileAnalyzer::OnFileInfo(const MEDIA_FILE_INFO& info)
{
    if (m_callBacks.onFileInfo) {
        MEDIA_FILE_INFO hostCopy = info;
        m_callBacks.onFileInfo(this, &hostCopy, m_callBacks.user);
    }
}

void CFileAnalyzer::StopParse()
{
    m_closing.request_stop();
    if (!m_worker.IsCurrent()) {
        m_worker.Stop();
    }
}

void CFileAnalyzer::Close()
{
    StopParse();
    if (m_worker.IsCurrent()) {
        return;
    }
    const std::scoped_lock lock(m_rereadLock, m_analyzerLock);
    m_indexing = false;
    m_index.Clear();
    m_analyzer.reset();
    m_file.reset();
}

void CFileAnalyzer::Dispose(std::function<void()> deleter)
{
    if (!m_worker.IsCurrent()) {
        deleter();
        return;
    }
    StopParse();
    m_callBacks = {};
    m_deleter = std::move(deleter);
}

// 100 is held back until the index is complete and the result stored, so that a host may poll for it.
Result CFileAnalyzer::GetProcess(uint32_t* percent) const
{
    if (!percent) {
        return TZ_ERR_NULL_PARAM;
    }
    const CTZAutoMutexLock lock(m_analyzerLock);
    *percent = m_indexing ? std::min(m_analyzer->GetProcess(), kComplete - 1) : kComplete;
    return TZ_SUCCESS;
}

Result CFileAnalyzer::GetOneIndex(int32_t n, FRAME_POS_INFO* position, TZ_FRAME_INFO* frame)
{
    if (m_index.Size() == 0) {
        return TZ_ERR_LIST_EMPTY;
    }
    const auto record = n < 0 ? std::nullopt : m_index.At(static_cast<size_t>(n));
    if (!record) {
        return m_error.SetErrorCode(TZ_ERR_INDEX_OUT_OF_RANGE);
    }
    if (position) {
        *position = record->position;
    }
    if (frame) {
        *frame = record->frame;
    }
    return TZ_SUCCESS;
}

Result CFileAnalyzer::GetIndexCount(int32_t filter, int32_t* count) const
{
    return GetAllIndex(filter, nullptr, nullptr, INT32_MAX, count);
}

Result CFileAnalyzer::GetAllIndex(int32_t filter, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames,
                                  int32_t max, int32_t* count) const
{
    if (!count) {
        return TZ_ERR_NULL_PARAM;
    }
    *count = static_cast<int32_t>(
        m_index.Select(filter, static_cast<size_t>(std::max(max, 0)), positions, frames));
    return TZ_SUCCESS;
}

// Of the host's position only the key is trusted; the analyzer gets the stored one.
Result CFileAnalyzer::GetFrameByIndex(const FRAME_POS_INFO* position, TZ_FRAME_INFO* frame)
{
    if (!position || !frame) {
        return m_error.SetErrorCode(TZ_ERR_NULL_PARAM);
    }
    const CTZAutoMutexLock lock(m_rereadLock);
    const auto record = m_index.Find(position->frameOffset);
    if (!record) {
        return TZ_FRAME_NOT_FOUND;
    }
    *frame = record->frame;
    const Result result =
        CatchOutOfMemory([&] { return m_analyzer->GetFrameByIndex(record->position, *frame); });
    if (result != TZ_SUCCESS) {
        *frame = record->frame;
        ClearPointers(*frame);
    }
    return result;
}

}  // namespace Korvane::Tessaro
