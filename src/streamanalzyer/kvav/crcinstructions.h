// CRC-32 by carry-less multiplication (PCLMULQDQ on x86), for the processors that have it.
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace Korvane::Tessaro {

inline constexpr size_t kCrcFoldBlock = 16;
inline constexpr size_t kCrcFoldMinimum = 4 * kCrcFoldBlock;

using CrcFoldBlock = std::array<uint8_t, kCrcFoldBlock>;

// Folds the whole 16-byte blocks of `bytes`, the reflected CRC register `crc` entering with the first of
// them, into one block whose CRC from a zero register is the register after them all (Intel, "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ Instruction", 2009). Nothing when the processor lacks
// the instruction or fewer than kCrcFoldMinimum bytes are given.
std::optional<CrcFoldBlock> FoldCrc32Blocks(uint32_t crc, ByteSpan bytes);

}  // namespace Korvane::Tessaro
