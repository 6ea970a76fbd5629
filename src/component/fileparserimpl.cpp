#include "component/fileparserimpl.h"

#include "component/componentresult.h"
#include "fileanalzyer/io/filemanipulate.h"
#include "streamanalzyer/streamtypes.h"

namespace Korvane::Tessaro {
namespace {

constexpr int32_t kGoOn = 0;
constexpr int32_t kSkipFrameBytes = -1;

// The progress once the pass is over and its result stored.
constexpr uint32_t kPassOver = 100;

// Offsets come from the host: an absurd header length must not overflow.
int64_t AddWrapping(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

CFileParserImpl::CFileParserImpl(const flex_string& streamTypeName)
    : m_streamType(StreamTypeFromName(streamTypeName))
{
}

CFileParserImpl::~CFileParserImpl()
{
    close();
}

void CFileParserImpl::destroy()
{
    m_analyzer.Dispose([this] { delete this; });
}

Component::CVersion CFileParserImpl::getVersion() const
{
    return ComponentVersion();
}

bool CFileParserImpl::open(const char* path)
{
    const Result result = CatchOutOfMemory([&] {
        m_path = path ? path : "";
        return path && CreateFileManipulate(path, FileMode::kRead)->IsOpen() ? TZ_SUCCESS : TZ_ERR_FILE_OPEN;
    });
    return IsSuccess(result) || StoreResult(result);
}

bool CFileParserImpl::close()
{
    ForgetIndex();
    return StoreResult(TZ_SUCCESS);
}

// A re-read copies the bytes out of the analyzer after it returned them, so the index and its buffers go only
// between two re-reads. The worker stops first and without the lock, for its callable may be re-reading.
void CFileParserImpl::ForgetIndex()
{
    m_analyzer.StopParse();
    const std::lock_guard lock(m_rereadLock);
    m_analyzer.Close();
}

bool CFileParserImpl::startParse(IndexFunction callback)
{
    // The callable cannot be replaced while it runs.
    if (m_analyzer.IsWorkerThread()) {
        return StoreResult(TZ_ERR_CREATE_THREAD);
    }
    ForgetIndex();
    // The summary is the file's: one from an earlier file must not describe this one, which may have none.
    {
        const std::lock_guard lock(m_fileInfoLock);
        m_fileInfo = {};
    }
    m_callback = std::move(callback);
    return StoreResult(
        m_analyzer.StartParse(m_streamType, m_path.c_str(), {&IndexCallBack, &FileInfoCallBack, this}));
}

// The pass's result is the news once it is over, as TZ_GetLastError gives it for a file handle.
bool CFileParserImpl::getProcess(unsigned& percent)
{
    uint32_t progress = 0;
    const Result result = m_analyzer.GetProcess(&progress);
    percent = progress;
    StoreResult(result == TZ_SUCCESS && progress == kPassOver ? m_analyzer.GetLastError() : result);
    return IsSuccess(result);
}

// Only the frame offset is the key; the analyzer has the true place of the body.
bool CFileParserImpl::getFrameDataByIndexInfo(KeyValueMap& index, Memory::TSharedPtr<ITessaroData>& data)
{
    const Result result = CatchOutOfMemory([&] {
        FRAME_POS_INFO position{};
        position.frameOffset = index["fileoffset"];
        position.bodyOffset = AddWrapping(position.frameOffset, index["headerlen"]);
        const MEDIA_FILE_INFO fileInfo = FileInfo();
        const std::lock_guard lock(m_rereadLock);
        TZ_FRAME_INFO frame{};
        const Result reread = m_analyzer.GetFrameByIndex(&position, &frame);
        if (reread == TZ_SUCCESS) {
            auto copy = std::make_shared<CTessaroDataCopy>(DataOf(frame));
            FrameToKeyValues(&frame, &position, &fileInfo, index);
            data = std::move(copy);
        }
        return reread;
    });
    return IsSuccess(result) || StoreResult(result);
}

bool CFileParserImpl::getFileInfo(KeyValueMap& info)
{
    const Result result = CatchOutOfMemory([&] {
        AddFileInfoKeys(FileInfo(), info);
        return TZ_SUCCESS;
    });
    return IsSuccess(result) || StoreResult(result);
}

bool CFileParserImpl::setExtInfo(const char* name, const void* data, unsigned len)
{
    if (!name || !data) {
        return false;
    }
    if (name != kAesKeyName) {
        return true;
    }
    return StoreResult(m_analyzer.SetEncryptKey(TZ_ENCRYPT_AES, data, len));
}

int32_t TZ_CALL CFileParserImpl::IndexCallBack(void* /*parser*/, TZ_FRAME_INFO* frame,
                                               FRAME_POS_INFO* position, int32_t progress, void* user)
{
    return user ? static_cast<CFileParserImpl*>(user)->OnIndex(frame, position, progress) : kGoOn;
}

int32_t TZ_CALL CFileParserImpl::FileInfoCallBack(void* /*parser*/, MEDIA_FILE_INFO* fileInfo, void* user)
{
    if (user) {
        static_cast<CFileParserImpl*>(user)->OnFileInfo(fileInfo);
    }
    return kGoOn;
}

int32_t CFileParserImpl::OnIndex(const TZ_FRAME_INFO* frame, const FRAME_POS_INFO* position, int32_t progress)
{
    if (!m_callback) {
        return kGoOn;
    }
    // The last call comes after the pass, and finds its result as getProcess leaves it.
    if (!frame) {
        StoreResult(m_analyzer.GetLastError());
    }
    KeyValueMap map;
    CTessaroDataImpl view;
    try {
        const MEDIA_FILE_INFO fileInfo = FileInfo();
        view = FrameToKeyValues(frame, position, &fileInfo, map);
        map["process"] = progress;
    } catch (const std::bad_alloc&) {
        return kGoOn;
    }
    return m_callback(map, view) ? kGoOn : kSkipFrameBytes;
}

void CFileParserImpl::OnFileInfo(const MEDIA_FILE_INFO* fileInfo)
{
    if (fileInfo) {
        const std::lock_guard lock(m_fileInfoLock);
        m_fileInfo = *fileInfo;
    }
}

MEDIA_FILE_INFO CFileParserImpl::FileInfo() const
{
    const std::lock_guard lock(m_fileInfoLock);
    return m_fileInfo;
}

}  // namespace Korvane::Tessaro
