// What a fuzzer's input means.
//   stream_fuzzer: a stream type to force (0: detect), a block-size code, then the stream.
//   file_fuzzer:   a stream type to force (0: detect), a pass code, then the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvane::Tessaro::Fuzz {

inline constexpr size_t kHeaderSize = 2;

// Blocks of 7 bytes times the code, so that most cuts fall inside headers; 0 hands the stream over whole.
inline constexpr size_t kBlockUnit = 7;

inline constexpr size_t kFileHeaderSize = 2;

// The pass code: bits 0-3 times the unit give where a slice begins, bits 4-6 times theirs its length (0: to
// the end); both 0 index the whole file. Bit 7 gives the analyzer a key.
inline constexpr uint8_t kSliceBits = 0x7F;
inline constexpr uint8_t kSliceStartBits = 0x0F;
inline constexpr int kSliceLengthShift = 4;
inline constexpr int64_t kSliceStartUnit = 509;
inline constexpr int64_t kSliceLengthUnit = 4093;
inline constexpr uint8_t kKeyBit = 0x80;

}  // namespace Korvane::Tessaro::Fuzz
