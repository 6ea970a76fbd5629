#pragma once

#include <array>
#include <atomic>

#include "fileanalzyer/fileanalyzer.h"
#include "streamanalzyer/streamanalyzer.h"

namespace Korvane::Tessaro {

// The table of handles. A handle is the number of its slot; an object lives while its slot has references:
// the creator's, and one for every call in progress. Every block of every stream passes through here, so a
// slot is one atomic word on a cache line of its own, and there are no locks.
class CHandleMgr {
public:
    constexpr CHandleMgr() = default;
    ~CHandleMgr() { DestroyAll(); }

    // A handle, or 0.
    int32_t CreateStreamHandle(int32_t streamType);
    int32_t CreateFileHandle(int32_t streamType, const char* path, const FileCallBacks& callBacks,
                             int64_t sliceStart = -1, int64_t sliceLength = -1);

    // Gives the creator's reference back, once.
    Result Destroy(int32_t handle);

    // Calls `operation` with the handle's object, if that is a CStreamAnalyzer, a CFileAnalyzer or, for
    // either, an IGetError as asked for.
    template <typename Object, typename Operation>
    Result With(int32_t handle, Operation operation)
    {
        HANDLE_SLOT* const slot = Acquire(handle);
        if (!slot) {
            return TZ_ERR_INVALID_HANDLE;
        }
        Object* object = nullptr;
        slot->Get(object);
        const Result result = object ? operation(*object) : TZ_ERR_INVALID_HANDLE;
        Release(*slot);
        return result;
    }

private:
    static constexpr int32_t kSlotCount = 1024;
    static constexpr size_t kCacheLine = 64;

    // A slot's state. It is taken from before it is filled until after it is emptied; in between it counts
    // references, and a mark tells whether the creator's is among them.
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kTaken = 1u << 31;
    static constexpr uint32_t kCreatorMark = 1u << 30;
    static constexpr uint32_t kCountMask = kCreatorMark - 1;

    struct alignas(kCacheLine) HANDLE_SLOT {
        void Get(CStreamAnalyzer*& object) const { object = stream; }
        void Get(CFileAnalyzer*& object) const { object = file; }
        void Get(IGetError*& object) const { object = stream ? static_cast<IGetError*>(stream) : file; }

        std::atomic<uint32_t> state = kFree;
        CStreamAnalyzer* stream = nullptr;  // one of the two, owned
        CFileAnalyzer* file = nullptr;
    };

    HANDLE_SLOT* Acquire(int32_t handle)
    {
        if (handle < 1 || handle >= kSlotCount) {
            return nullptr;
        }
        HANDLE_SLOT& slot = m_slots[static_cast<size_t>(handle)];
        for (uint32_t state = slot.state.load(std::memory_order_relaxed); (state & kCountMask) != 0;) {
            if (slot.state.compare_exchange_weak(state, state + 1)) {
                return &slot;
            }
        }
        return nullptr;
    }

    static void Release(HANDLE_SLOT& slot)
    {
        if ((slot.state.fetch_sub(1) & kCountMask) == 1) {
            RemoveHandle(slot);
        }
    }

    int32_t AddHandle(std::unique_ptr<CStreamAnalyzer> stream, std::unique_ptr<CFileAnalyzer> file);
    static void RemoveHandle(HANDLE_SLOT& slot);
    void DestroyAll();

    std::array<HANDLE_SLOT, kSlotCount> m_slots{};
};

}  // namespace Korvane::Tessaro
