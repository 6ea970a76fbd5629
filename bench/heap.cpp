#include "heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace Korvane::Tessaro::Bench {
namespace {

std::atomic<bool> g_counting = false;
// Signed: a block allocated before counting began may be freed while it runs.
std::atomic<ptrdiff_t> g_live = 0;
std::atomic<ptrdiff_t> g_peak = 0;

void* Allocate(size_t size, size_t alignment = 0)
{
    void* block = alignment > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc(size ? size : 1);
    if (block && g_counting.load(std::memory_order_relaxed)) {
        const auto usable = static_cast<ptrdiff_t>(malloc_usable_size(block));
        const ptrdiff_t live = g_live.fetch_add(usable) + usable;
        ptrdiff_t peak = g_peak.load();
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return block;
}

void Free(void* block)
{
    if (block && g_counting.load(std::memory_order_relaxed)) {
        g_live.fetch_sub(static_cast<ptrdiff_t>(malloc_usable_size(block)));
    }
    std::free(block);
}

}  // namespace

void CountHeap(bool on)
{
    g_counting = on;
}

ptrdiff_t LiveHeap()
{
    return g_live;
}

ptrdiff_t PeakHeap()
{
    return g_peak;
}

void ResetPeakHeap()
{
    g_peak = g_live.load();
}

}  // namespace Korvane::Tessaro::Bench

using Korvane::Tessaro::Bench::Allocate;
using Korvane::Tessaro::Bench::Free;

void* operator new(size_t size)
{
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    if (void* block = Allocate(size, static_cast<size_t>(alignment))) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    Free(block);
}

void operator delete[](void* block) noexcept
{
    Free(block);
}

void operator delete(void* block, size_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    Free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    Free(block);
}
