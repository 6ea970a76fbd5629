#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

inline constexpr size_t kIfvHeaderSize = 200;

// The four header objects, with ten time units to a millisecond.
Bytes IfvHeaderObjects(size_t totalLength, std::string_view codec);

struct IfvEntry {
    size_t offset = 0;
    size_t length = 0;
    size_t time = 0;
    uint32_t kind = 0;
};

// The object holds its frames behind the entries.
Bytes IfvFrameTable(const std::vector<IfvEntry>& entries, const Bytes& frames = {});

// A table for every five pictures, 40 ms apart; the last ends at the total length.
Sample WriteIfvFile(const Clip& clip, std::string_view codec = "H264");

}  // namespace Korvane::Tessaro::Test
