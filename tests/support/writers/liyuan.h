#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// `units` is the first length word and the payload.
Bytes LiyuanFrame(std::span<const uint8_t> units, uint8_t kind = 0x40);

// The frame of an H.264 picture, which is changed to what the format can hold: parameter sets and slices
// alone, with long start codes, a sequence parameter set of 12 bytes and slices below 64 KiB.
Bytes LiyuanPicture(Picture& picture);

Sample WriteLiyuan(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
