#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// 8000 Hz, 16 bits, one channel.
Bytes HikFileHeader(std::string_view magic = "4HKH", uint16_t standard = 0x1001,
                    uint16_t audioCodec = 0x7111);

// A picture group at 25 frames a second. `resolution` is a code, or height << 16 | width.
Bytes HikGroupHeader(uint32_t blockCount, uint32_t resolution, uint32_t firstFrame = 0);

Bytes HikBlock(uint16_t kind, std::span<const uint8_t> payload);

// A group of the picture's block and `moreBlocks` that the caller appends.
Bytes HikPictureGroup(const Picture& picture, uint32_t moreBlocks = 0);

// A group for each picture, with a frame of G.711, and an empty one that lets the last of them out.
Sample WriteHikPrivate(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
