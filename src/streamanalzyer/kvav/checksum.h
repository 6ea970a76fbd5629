// The checksums of the KVAV container.
#pragma once

#include "base/bytes.h"

namespace Korvane::Tessaro {

uint8_t Sum8(ByteSpan bytes);

// The sum of the little-endian words; bytes left over make one more word.
uint32_t SumWords32LE(ByteSpan bytes);

// The XOR of all bytes, but 0 for a single one.
uint8_t Xor8(ByteSpan bytes);

// CRC-32 of IEEE 802.3.
uint32_t Crc32(ByteSpan bytes);

}  // namespace Korvane::Tessaro
