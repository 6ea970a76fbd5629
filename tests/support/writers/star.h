#pragma once

#include "support/writers/nesting.h"

namespace Korvane::Tessaro::Test {

struct StarEntry {
    static constexpr uint16_t kI = 3;
    static constexpr uint16_t kP = 2;
    static constexpr uint16_t kAudio = 5;

    std::string_view codec = "H264";
    uint16_t kind = kI;
    uint32_t time = 0;
    Bytes frame;
    int32_t width = 176;
    int32_t height = 144;
};

Bytes StarBlock(const std::vector<StarEntry>& entries, uint32_t baseTime = 0);

using StarNesting = Nesting;

// Blocks of four H.264 pictures and a frame of audio. An empty block comes first, so that the detector
// decides before it meets a nested format.
Sample WriteStar(const Clip& clip, StarNesting nesting = StarNesting::kNone);

}  // namespace Korvane::Tessaro::Test
