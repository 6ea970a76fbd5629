// The checksums of the KVAV container.
#pragma once

#include "base/bytes.h"

namespace Korvane::Tessaro {

uint8_t Sum8(ByteSpan bytes);

// The sum of the little-endian words; bytes left over make one more word.
uint32_t SumWords32LE(ByteSpan bytes);

// The XOR of all bytes, but 0 for a single one.
uint8_t Xor8(ByteSpan bytes);

enum class CrcEngine { kFastest, kPortable };

// CRC-32 of IEEE 802.3. By default it multiplies in the processor's carry-less instructions where there are
// any; the portable tables give the same result.
uint32_t Crc32(ByteSpan bytes, CrcEngine engine = CrcEngine::kFastest);

}  // namespace Korvane::Tessaro
