/*
 * Replaces the process's allocation functions with ones that keep two totals, the bytes live now
 * and their peak. Where the C functions are replaced, operator new ends in the new malloc and the
 * count is made there; elsewhere the operators count for themselves, so a block is not counted
 * twice. While counting is on, a block adds its usable size when handed out and takes it off when
 * freed. Callers read a level, do their work and take the difference.
 */
#include "heap.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The sanitizers bring allocators of their own; under them only operator new and delete are counted.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TESSARO_BENCH_COUNTS_MALLOC 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef TESSARO_BENCH_COUNTS_MALLOC
#endif
#endif
#endif

namespace Korvane::Tessaro::Bench {
namespace {

std::atomic<bool> g_counting = false;
// Signed: a block allocated before counting began may be freed while it runs.
std::atomic<ptrdiff_t> g_live = 0;
std::atomic<ptrdiff_t> g_peak = 0;

#ifdef TESSARO_BENCH_COUNTS_MALLOC
constexpr bool kCountsMalloc = true;
#else
constexpr bool kCountsMalloc = false;
#endif

bool Counting()
{
    return g_counting.load(std::memory_order_relaxed);
}

// The size is asked of the allocator, since free is not told one, and so the same figure is added
// and later taken off. Null, or counting switched off, gives 0, which Adjust ignores.
ptrdiff_t Usable(void* block)
{
    return block && Counting() ? static_cast<ptrdiff_t>(malloc_usable_size(block)) : 0;
}

void Adjust(ptrdiff_t change)
{
    if (change != 0 && Counting()) {
        // fetch_add returns the old total, so the change is added once more to get the new one. A
        // failed exchange reloads peak, and the loop ends once another thread has stored as much
        // or more.
        const ptrdiff_t live = g_live.fetch_add(change) + change;
        ptrdiff_t peak = g_peak.load();
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
}

void* Counted(void* block)
{
    Adjust(Usable(block));
    return block;
}

// The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 become
// 128. A size of 0 asks malloc for 1 byte, as operator new must not return null for it.
void* Allocate(size_t size, size_t alignment = 0)
{
    void* block = alignment > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc(size ? size : 1);
    return kCountsMalloc ? block : Counted(block);
}

void Free(void* block)
{
    if (!kCountsMalloc) {
        Adjust(-Usable(block));
    }
    std::free(block);
}

}  // namespace

void CountHeap(bool on)
{
    g_counting = on;
}

// Only differences mean something, as blocks from before counting began can take the total below
// zero.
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

// The C allocation functions, which the library's buffers use, replaced for the whole process by glibc's own
// under their other names.
#ifdef TESSARO_BENCH_COUNTS_MALLOC
extern "C" {
// glibc's own entry points: a replacement that called malloc would call itself without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size)
{
    return Korvane::Tessaro::Bench::Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size)
{
    return Korvane::Tessaro::Bench::Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size)
{
    using namespace Korvane::Tessaro::Bench;
    // Read first, because the block may be gone after the call. If the call fails, the old block
    // stays and so does its count.
    const ptrdiff_t before = Usable(block);
    void* const moved = __libc_realloc(block, size);
    if (moved || size == 0) {  // a size of 0 frees the block
        Adjust(Usable(moved) - before);
    }
    return moved;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return Korvane::Tessaro::Bench::Counted(__libc_memalign(alignment, size));
}

void* memalign(size_t alignment, size_t size)
{
    return Korvane::Tessaro::Bench::Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, size_t alignment, size_t size)
{
    void* const aligned = __libc_memalign(alignment, size);
    // On failure the caller's pointer is left as it was.
    if (!aligned) {
        return ENOMEM;
    }
    *block = Korvane::Tessaro::Bench::Counted(aligned);
    return 0;
}

void free(void* block)
{
    // The size must be read before the block is released.
    Korvane::Tessaro::Bench::Adjust(-Korvane::Tessaro::Bench::Usable(block));
    __libc_free(block);
}
}
#endif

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

// The size passed in is not needed, as Free asks the allocator.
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
