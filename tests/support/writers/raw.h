// Raw video streams. Their parsers hold the last frames back, so each sample ends with some to spare.
#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// The fixtures one after another: a stream whose size and rate change midway.
Clip LoadClips(std::initializer_list<std::string_view> names);

// H.264 or SVAC.
Sample WriteRawNal(const Clip& clip);

Sample WriteRawH265(const Clip& clip);
Sample WriteRawMpeg2(const Clip& clip);

// With a frame of G.711 behind each picture.
Sample WriteRawMpeg4(const Clip& clip);

Bytes Mpeg4AudioFrame(const Bytes& payload, uint8_t codec = 14, uint8_t rateIndex = 2, size_t headerSize = 8);

}  // namespace Korvane::Tessaro::Test
