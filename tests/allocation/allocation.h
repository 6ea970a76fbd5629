// Runs of the library in which one allocation fails, and what the tests expect of them.
#pragma once

#include <algorithm>
#include <vector>

#include "allocation/allocator.h"
#include "support/host.h"

namespace Korvane::Tessaro::Test {

// Every allocation number up to 200, then a stride that reaches the last, so that a run of thousands of
// allocations still meets each kind of place that allocates.
inline std::vector<uint64_t> AllocationsToFail(uint64_t total)
{
    constexpr uint64_t kEach = 200;
    constexpr uint64_t kStrides = 150;
    std::vector<uint64_t> numbers;
    for (uint64_t n = 1; n <= std::min(total, kEach); ++n) {
        numbers.push_back(n);
    }
    const uint64_t stride = std::max<uint64_t>(1, (total - std::min(total, kEach)) / kStrides);
    for (uint64_t n = kEach + stride; n < total + stride; n += stride) {
        numbers.push_back(std::min(n, total));
    }
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Whether the frames of `part` are frames of `whole`, in their order: what a failure may do is lose frames.
// The fields that follow from the frames before, such as the number, the key frame or the rate, may change
// with a lost one; the kind of picture and the bytes may not.
inline bool IsSubsequence(const Frames& part, const Frames& whole)
{
    const auto sameButNumber = [](const Frame& frame, const Frame& other) {
        return frame.info.frameType == other.info.frameType &&
               frame.info.frameSubType == other.info.frameSubType && frame.body == other.body;
    };
    auto next = whole.begin();
    for (const Frame& frame : part) {
        next =
            std::find_if(next, whole.end(), [&](const Frame& other) { return sameButNumber(frame, other); });
        if (next == whole.end()) {
            return false;
        }
        ++next;
    }
    return true;
}

}  // namespace Korvane::Tessaro::Test
