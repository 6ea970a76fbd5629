#include "api/handlemgr.h"

#include <utility>

#include "base/lifetime.h"

namespace Korvane::Tessaro {

int32_t CHandleMgr::CreateStreamHandle(int32_t streamType)
{
    try {
        return AddHandle(std::make_unique<CStreamAnalyzer>(streamType), nullptr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The slot is taken before the start, so that no callback runs for a parser that gets no handle.
int32_t CHandleMgr::CreateFileHandle(int32_t streamType, const char* path, const FileCallBacks& callBacks,
                                     int64_t sliceStart, int64_t sliceLength)
{
    int32_t handle = 0;
    try {
        handle = AddHandle(nullptr, std::make_unique<CFileAnalyzer>());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const Result started = With<CFileAnalyzer>(handle, [&](CFileAnalyzer& file) {
        file.SetSliceRange(sliceStart, sliceLength);
        return file.StartParse(streamType, path, callBacks);
    });
    if (started != TZ_SUCCESS) {
        Destroy(handle);
        return 0;
    }
    return handle;
}

int32_t CHandleMgr::AddHandle(std::unique_ptr<CStreamAnalyzer> stream, std::unique_ptr<CFileAnalyzer> file)
{
    WatchForProcessEnd();
    for (int32_t handle = 1; handle < kSlotCount; ++handle) {
        HANDLE_SLOT& slot = m_slots[static_cast<size_t>(handle)];
        uint32_t state = slot.state.load(std::memory_order_relaxed);
        if (state == kFree && slot.state.compare_exchange_strong(state, kTaken)) {
            slot.stream = stream.release();
            slot.file = file.release();
            slot.state = kTaken | kCreatorMark | 1;
            return handle;
        }
    }
    return 0;
}

// The worker is waited for here, while the handle still answers its callbacks' queries. So no callback runs
// after the return, and it is not the worker that gives the last reference back.
Result CHandleMgr::Destroy(int32_t handle)
{
    HANDLE_SLOT* const slot = Acquire(handle);
    if (!slot) {
        return TZ_ERR_INVALID_HANDLE;
    }
    const bool first = (slot->state.fetch_and(~kCreatorMark) & kCreatorMark) != 0;
    if (first) {
        if (slot->file) {
            slot->file->StopParse();
        }
        Release(*slot);
    }
    Release(*slot);
    return first ? TZ_SUCCESS : TZ_ERR_INVALID_HANDLE;
}

void CHandleMgr::RemoveHandle(HANDLE_SLOT& slot)
{
    const std::unique_ptr<CStreamAnalyzer> stream(std::exchange(slot.stream, nullptr));
    CFileAnalyzer* const file = std::exchange(slot.file, nullptr);
    slot.state = kFree;
    if (file) {
        file->Dispose([file] { delete file; });
    }
}

void CHandleMgr::DestroyAll()
{
    if (IsProcessEnding()) {
        return;
    }
    for (int32_t handle = 1; handle < kSlotCount; ++handle) {
        Destroy(handle);
    }
}

}  // namespace Korvane::Tessaro
