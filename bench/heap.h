// Live heap bytes, as the program's operator new and delete and its C allocation functions count them while
// counting is on. The library allocates through them too, since they replace the standard ones for the whole
// process.
#pragma once

#include <cstddef>

namespace Korvane::Tessaro::Bench {

// Counting costs an atomic operation an allocation, which threads would contend for: keep it off while
// timing.
void CountHeap(bool on);

ptrdiff_t LiveHeap();

// The most that was live since the last ResetPeakHeap.
ptrdiff_t PeakHeap();
void ResetPeakHeap();

}  // namespace Korvane::Tessaro::Bench
