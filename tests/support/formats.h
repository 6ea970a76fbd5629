// The table of formats that the promises, the fuzzer's seeds and the benchmark are drawn from.
#pragma once

#include <functional>
#include <iosfwd>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

struct Format {
    const char* name;
    int32_t streamType;  // what the detector must find

    // TZ_PARSE_TYPE bits: the roads on which the sample is tried.
    int32_t roads;

    // At least a dozen frames, with a key frame in the last third.
    std::function<Sample()> make;
};

// The formats that travel a road, TZ_PARSE_STREAM or TZ_PARSE_FILE.
std::vector<Format> FormatsOn(int32_t road);

std::ostream& operator<<(std::ostream& stream, const Format& format);

}  // namespace Korvane::Tessaro::Test
