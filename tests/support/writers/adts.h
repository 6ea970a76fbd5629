// The ADTS header that a reader puts before each raw AAC frame (ISO/IEC 13818-7, 6.2).
#pragma once

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {

// The header of a frame of `payloadSize` bytes of AAC LC, 44.1 kHz stereo (AudioSpecificConfig 12 10),
// without CRC and with the buffer fullness that means a variable rate.
Bytes AdtsHeader(size_t payloadSize);

}  // namespace Korvane::Tessaro::Test
