// The file road's index at a million frames: the heap it takes, the cost of a filtered count during a pass,
// and re-reads at either end.
#pragma once

namespace Korvane::Tessaro::Bench {

// Needs the heap counted (CountHeap). Prints what it found.
void MeasureIndex();

}  // namespace Korvane::Tessaro::Bench
