/*
 * Replaces the global operators new and delete and, under TESSARO_WRAP_MALLOC, takes the calls to
 * malloc, realloc and free as well. Each request passes through Count, which numbers it and
 * decides whether it fails, before real memory is asked for. Blocks from operator new carry their
 * record in a header before them; wrapped blocks have theirs in a locked table, since their
 * address must stay the one malloc gave. The counters are shared by all threads, while the host's
 * exemption belongs to one thread.
 */
#include "allocation/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#ifdef TESSARO_WRAP_MALLOC
// The program is linked with --wrap for malloc, realloc and free, so that the byte buffers the library grows
// with realloc are counted and failed too. Calls from the program's own objects land in the __wrap_
// functions below; the C library's own calls and those of shared libraries do not.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_realloc(void* block, size_t size);
extern "C" void __real_free(void* block);
// Under the wrap, std::malloc called here would land in __wrap_malloc, and each operator new would
// be counted twice.
#define TESSARO_MALLOC __real_malloc
#define TESSARO_FREE __real_free
#else
#define TESSARO_MALLOC std::malloc
#define TESSARO_FREE std::free
#endif

namespace Korvane::Tessaro::Test {
namespace {

std::atomic<bool> g_watching = false;
std::atomic<uint64_t> g_calls = 0;
std::atomic<uint64_t> g_bytes = 0;
std::atomic<int64_t> g_live = 0;
std::atomic<int64_t> g_peakLive = 0;
// Numbers start at 1, so 0 matches no allocation.
std::atomic<uint64_t> g_failAt = 0;
std::atomic<bool> g_failed = false;
thread_local bool t_hostSide = false;

// Before every block: where malloc put it, its size, and whether it was counted.
struct alignas(std::max_align_t) Header {
    // What must be handed to free, as the user's address is rounded up and differs from it.
    void* block;
    size_t size;
    // Keeps a block from before the watch, or from the host, from lowering g_live when it is
    // freed.
    bool counted;
};

// False when this allocation is the one to fail.
bool Count(size_t size, bool& counted)
{
    counted = g_watching && !t_hostSide;
    if (!counted) {
        return true;
    }
    // The atomic increment gives each thread its own number, so only one allocation can match
    // g_failAt.
    const uint64_t number = ++g_calls;
    if (number == g_failAt) {
        g_failed = true;
        counted = false;
        return false;
    }
    g_bytes += size;
    const int64_t live = g_live += static_cast<int64_t>(size);
    // A failed exchange loads the current peak into `peak`, and the test runs again. With 300 live
    // and a peak read as 200, another thread's store of 350 makes the exchange fail and then ends
    // the loop.
    for (int64_t peak = g_peakLive; live > peak && !g_peakLive.compare_exchange_weak(peak, live);) {
    }
    return true;
}

void* Allocate(size_t size, size_t alignment)
{
    bool counted = false;
    if (!Count(size, counted)) {
        return nullptr;
    }
    // A user address aligned at least as strictly as Header leaves the header before it aligned
    // too.
    alignment = std::max(alignment, alignof(Header));
    // Rounding up moves the address by less than `alignment`, so this always leaves room for it.
    void* const block = TESSARO_MALLOC(size + sizeof(Header) + alignment);
    if (!block) {
        return nullptr;
    }
    const auto start = reinterpret_cast<uintptr_t>(block) + sizeof(Header);
    // With a header of 32 bytes, a block at 1008 and an alignment of 64, `start` is 1040 and the
    // user gets 1088; the header lies at 1056, behind the block's beginning.
    auto* const user = reinterpret_cast<void*>((start + alignment - 1) / alignment * alignment);
    static_cast<Header*>(user)[-1] = {block, size, counted};
    return user;
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    void* const user = Allocate(size, alignment);
    if (!user) {
        throw std::bad_alloc();
    }
    return user;
}

void Free(void* user)
{
    // Deleting null is allowed, and no header stands before it.
    if (!user) {
        return;
    }
    const Header header = static_cast<Header*>(user)[-1];
    if (header.counted) {
        g_live -= static_cast<int64_t>(header.size);
    }
    TESSARO_FREE(header.block);
}

#ifdef TESSARO_WRAP_MALLOC
// What the wrapped functions allocated: a block's size, and whether it was counted. A block that the program
// frees but did not allocate here (from a C library function, say) is not in the table.
template <class T>
struct RealAllocator {
    using value_type = T;
    RealAllocator() = default;
    template <class U>
    RealAllocator(const RealAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        if (void* const block = __real_malloc(count * sizeof(T))) {
            return static_cast<T*>(block);
        }
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t) noexcept { __real_free(block); }
    // Any instance may free what another allocated, as none holds state.
    bool operator==(const RealAllocator&) const = default;
};

struct Block {
    size_t size;
    bool counted;
};

std::mutex g_blocksLock;
// Its nodes come from RealAllocator because through operator new they would be counted themselves,
// and could be the allocation that fails.
std::unordered_map<void*, Block, std::hash<void*>, std::equal_to<>,
                   RealAllocator<std::pair<void* const, Block>>>
    g_blocks;

// Takes a block out of the table, and its bytes out of the live count.
void Forget(void* block)
{
    const std::scoped_lock lock(g_blocksLock);
    const auto found = g_blocks.find(block);
    if (found != g_blocks.end()) {
        if (found->second.counted) {
            g_live -= static_cast<int64_t>(found->second.size);
        }
        g_blocks.erase(found);
    }
}

void Remember(void* block, size_t size, bool counted)
{
    const std::scoped_lock lock(g_blocksLock);
    // Assignment replaces an entry that is still there for the same address. Uncounted blocks are
    // entered too.
    g_blocks[block] = {size, counted};
}
#endif

}  // namespace

AllocationWatch::AllocationWatch(uint64_t failAt)
{
    g_calls = 0;
    g_bytes = 0;
    g_live = 0;
    g_peakLive = 0;
    g_failed = false;
    g_failAt = failAt;
    // Set last, so that nothing is counted before the counters are reset.
    g_watching = true;
}

AllocationWatch::~AllocationWatch()
{
    g_watching = false;
    g_failAt = 0;
}

void AllocationWatch::StopFailing()
{
    g_failAt = 0;
}

AllocationCounts AllocationWatch::Counts() const
{
    // The values are read one by one; an allocation on another thread in between may show in some
    // and not in others.
    return {g_calls, g_bytes, g_live, g_peakLive, g_failed};
}

// Only the outermost guard on a thread finds the flag clear. A nested one has m_outer false and
// leaves the flag set when it ends, so the outer guard still holds.
HostSide::HostSide() : m_outer(!t_hostSide)
{
    t_hostSide = true;
}

HostSide::~HostSide()
{
    t_hostSide = !m_outer;
}

}  // namespace Korvane::Tessaro::Test

#ifdef TESSARO_WRAP_MALLOC
extern "C" void* __wrap_malloc(size_t size)
{
    using namespace Korvane::Tessaro::Test;
    bool counted = false;
    if (!Count(size, counted)) {
        return nullptr;
    }
    void* const block = __real_malloc(size);
    if (block) {
        Remember(block, size, counted);
    } else if (counted) {
        // Count has added the size already, so a real failure takes it back from the live bytes.
        g_live -= static_cast<int64_t>(size);
    }
    return block;
}

// A failed growth leaves the block as it was, as realloc does.
extern "C" void* __wrap_realloc(void* block, size_t size)
{
    using namespace Korvane::Tessaro::Test;
    // Returns before Count is called here, so the request gets one number and not two.
    if (!block) {
        return __wrap_malloc(size);
    }
    bool counted = false;
    // The whole new size is counted while the old block is still live: growing from 100 to 200
    // bytes takes the live count to 300 before Forget brings it down to 200.
    if (!Count(size, counted)) {
        return nullptr;
    }
    void* const grown = __real_realloc(block, size);
    if (!grown) {
        if (counted) {
            g_live -= static_cast<int64_t>(size);
        }
        return nullptr;
    }
    // Must come before Remember: a block that grew in place keeps its address, and the other order
    // would erase the new entry.
    Forget(block);
    Remember(grown, size, counted);
    return grown;
}

extern "C" void __wrap_free(void* block)
{
    if (block) {
        // Must come before the real free, after which another thread may be given the same address
        // and enter it in the table.
        Korvane::Tessaro::Test::Forget(block);
        __real_free(block);
    }
}
#endif

using Korvane::Tessaro::Test::Allocate;
using Korvane::Tessaro::Test::AllocateOrThrow;
using Korvane::Tessaro::Test::Free;

constexpr size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* operator new(size_t size)
{
    return AllocateOrThrow(size, kPlain);
}
void* operator new[](size_t size)
{
    return AllocateOrThrow(size, kPlain);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
// The forms without exceptions pass on the null from Allocate, for a failure by number as for a
// real one.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, kPlain);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, kPlain);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}

// Every form of delete ends in Free, which takes size and address from the header and so needs
// neither the size nor the alignment passed to some of them.
void operator delete(void* user) noexcept
{
    Free(user);
}
void operator delete[](void* user) noexcept
{
    Free(user);
}
void operator delete(void* user, size_t) noexcept
{
    Free(user);
}
void operator delete[](void* user, size_t) noexcept
{
    Free(user);
}
void operator delete(void* user, std::align_val_t) noexcept
{
    Free(user);
}
void operator delete[](void* user, std::align_val_t) noexcept
{
    Free(user);
}
void operator delete(void* user, size_t, std::align_val_t) noexcept
{
    Free(user);
}
void operator delete[](void* user, size_t, std::align_val_t) noexcept
{
    Free(user);
}
// Called when a constructor throws in a new expression that used std::nothrow.
void operator delete(void* user, const std::nothrow_t&) noexcept
{
    Free(user);
}
void operator delete[](void* user, const std::nothrow_t&) noexcept
{
    Free(user);
}
void operator delete(void* user, std::align_val_t, const std::nothrow_t&) noexcept
{
    Free(user);
}
void operator delete[](void* user, std::align_val_t, const std::nothrow_t&) noexcept
{
    Free(user);
}
