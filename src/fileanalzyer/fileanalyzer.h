#pragma once

#include <chrono>
#include <vector>

#include "base/error.h"
#include "fileanalzyer/ifileanalzyer.h"
#include "fileanalzyer/indextable.h"

namespace Korvane::Tessaro {

// Detection reads no further into a file than this, and gives up on remote data that stalls this long, so
// that a creator returns whatever the path leads to: a dead link in 10 s, a slow one once it has delivered.
inline constexpr int64_t kDetectionLimit = 16 * kMiB;
inline constexpr std::chrono::milliseconds kDetectionWait{10'000};

// The format of a file, as a pass recognises it: block after block from the start, then once more with the
// end known when the file ends before the limit. TZ_STREAM_UNKNOWN when nothing matches. TZ_ERR_FILE_READ
// when a read failed or no byte came for `longestStall` in a row.
Result DetectFileFormat(const FilePtr& file, int32_t& streamType,
                        std::chrono::milliseconds longestStall = kDetectionWait);

// Whether the index keeps a frame. A frame that failed a checksum is still evidence; one that could not be
// cut is not a frame.
bool IsIndexable(const TZ_FRAME_INFO& frame);

struct FileCallBacks {
    TZ_IndexCallBack onIndex = nullptr;
    TZ_FileInfoCallBack onFileInfo = nullptr;
    void* user = nullptr;
};

// What stands behind a file handle: opens a file, recognises it, has its analyzer index it on a worker thread
// and answers queries meanwhile and afterwards. The worker holds no lock while it calls the host.
//
// StartParse, StopParse and Close come from one thread at a time; all else from any. No operation throws.
class CFileAnalyzer final : public IGetError, private IIndexCallBack {
public:
    ~CFileAnalyzer() override { Close(); }

    // Before the start. Ignored when either is negative.
    void SetSliceRange(int64_t start, int64_t length);

    // Serves the next pass and every later re-read.
    Result SetEncryptKey(int32_t keyType, const void* key, uint32_t length);

    // Closes what was started before.
    Result StartParse(int32_t streamType, const char* path, const FileCallBacks& callBacks);

    // Ends the pass and any wait for remote data, and waits for the worker. The index stays.
    void StopParse();

    // StopParse, and forgets the file and its index. From a callback it only stops the pass.
    void Close();

    // Runs `deleter`, which ends this object's life: at once, or, from a callback, when the worker is done.
    void Dispose(std::function<void()> deleter);

    // Whether the caller is the worker, inside a callback.
    bool IsWorkerThread() const { return m_worker.IsCurrent(); }

    Result GetProcess(uint32_t* percent) const;
    Result GetOneIndex(int32_t n, FRAME_POS_INFO* position, TZ_FRAME_INFO* frame);
    Result GetIndexCount(int32_t filter, int32_t* count) const;
    Result GetAllIndex(int32_t filter, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames, int32_t max,
                       int32_t* count) const;
    Result GetFrameByIndex(const FRAME_POS_INFO* position, TZ_FRAME_INFO* frame);
    Result GetLastError() const override { return m_error.GetErrorCode(); }

private:
    int32_t OnIndex(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) override;
    void OnFileInfo(const MEDIA_FILE_INFO& info) override;

    Result Start(int32_t streamType, const char* path);
    void ThreadProc();
    Result RunPass();

    FileCallBacks m_callBacks;
    int64_t m_sliceStart = -1;
    int64_t m_sliceLength = -1;
    std::stop_source m_closing{std::nostopstate};
    CTZThread m_worker;
    CIndexTable m_index;
    CError m_error;
    std::atomic<bool> m_indexing = false;

    // The worker's own while it runs.
    FilePtr m_file;
    bool m_frameLost = false;
    std::function<void()> m_deleter;

    // Keeps re-reads and key changes apart. The pass never waits for it.
    CTZMutex m_rereadLock;
    int32_t m_keyType = TZ_ENCRYPT_NONE;
    std::vector<uint8_t> m_key;

    // Replaced only under both locks and while there is no worker, so either one is enough to use it.
    mutable CTZMutex m_analyzerLock;
    std::unique_ptr<IFileAnalzyer> m_analyzer;
};

}  // namespace Korvane::Tessaro
