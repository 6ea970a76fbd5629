// How cost and memory grow: with the size of a frame, the length of a stream, the number of handles, the
// length of an index, and the number of threads.
#pragma once

#include <map>
#include <string>

namespace Korvane::Tessaro::Bench {

// Registers the timed runs: frames of 40 KB against frames of 4 MiB, and parsing on 1 to 8 threads.
void RegisterGrowth();

// Tables of the timed runs, from the median rates in MB/s by benchmark name.
void PrintFrameSizeGrowth(const std::map<std::string, double>& rates);
void PrintThreadScaling(const std::map<std::string, double>& rates);

// Counts the heap of stream handles and of a large index, and times re-reads; prints what it found.
void MeasureMemory();

}  // namespace Korvane::Tessaro::Bench
