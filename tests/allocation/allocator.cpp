#include "allocation/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace Korvane::Tessaro::Test {
namespace {

std::atomic<bool> g_watching = false;
std::atomic<uint64_t> g_calls = 0;
std::atomic<uint64_t> g_bytes = 0;
std::atomic<int64_t> g_live = 0;
std::atomic<int64_t> g_peakLive = 0;
std::atomic<uint64_t> g_failAt = 0;
std::atomic<bool> g_failed = false;
thread_local bool t_hostSide = false;

// Before every block: where malloc put it, its size, and whether it was counted.
struct alignas(std::max_align_t) Header {
    void* block;
    size_t size;
    bool counted;
};

// False when this allocation is the one to fail.
bool Count(size_t size, bool& counted)
{
    counted = g_watching && !t_hostSide;
    if (!counted) {
        return true;
    }
    const uint64_t number = ++g_calls;
    if (number == g_failAt) {
        g_failed = true;
        counted = false;
        return false;
    }
    g_bytes += size;
    const int64_t live = g_live += static_cast<int64_t>(size);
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
    alignment = std::max(alignment, alignof(Header));
    void* const block = std::malloc(size + sizeof(Header) + alignment);
    if (!block) {
        return nullptr;
    }
    const auto start = reinterpret_cast<uintptr_t>(block) + sizeof(Header);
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
    if (!user) {
        return;
    }
    const Header header = static_cast<Header*>(user)[-1];
    if (header.counted) {
        g_live -= static_cast<int64_t>(header.size);
    }
    std::free(header.block);
}

}  // namespace

AllocationWatch::AllocationWatch(uint64_t failAt)
{
    g_calls = 0;
    g_bytes = 0;
    g_live = 0;
    g_peakLive = 0;
    g_failed = false;
    g_failAt = failAt;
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
    return {g_calls, g_bytes, g_live, g_peakLive, g_failed};
}

HostSide::HostSide() : m_outer(!t_hostSide)
{
    t_hostSide = true;
}

HostSide::~HostSide()
{
    t_hostSide = !m_outer;
}

}  // namespace Korvane::Tessaro::Test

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
