// The global allocation functions of this test program count what the library allocates, and can fail one
// allocation by its number. Only the allocations made while a Watch lives are counted, and none that host
// code makes under a HostSide guard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvane::Tessaro::Test {

struct AllocationCounts {
    uint64_t calls = 0;  // allocations asked for, the failed one included
    uint64_t bytes = 0;  // their sizes added up
    int64_t live = 0;    // bytes allocated and not freed yet
    int64_t peakLive = 0;
    bool failed = false;  // whether the allocation to fail was reached
};

// One at a time. Counts from zero; the allocation numbered `failAt` (1 for the first) throws std::bad_alloc,
// or gives null when it is asked for without exceptions. 0 fails none.
class AllocationWatch {
public:
    explicit AllocationWatch(uint64_t failAt = 0);
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    ~AllocationWatch();

    // Counts on, but fails nothing more.
    void StopFailing();

    AllocationCounts Counts() const;
};

// The host's own allocations on this thread, in a callback or between calls, are neither counted nor failed.
class HostSide {
public:
    HostSide();
    HostSide(const HostSide&) = delete;
    HostSide& operator=(const HostSide&) = delete;
    ~HostSide();

private:
    bool m_outer;
};

}  // namespace Korvane::Tessaro::Test
