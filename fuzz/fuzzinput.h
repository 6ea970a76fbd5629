// What a fuzzer's input means.
//   stream_fuzzer: a stream type to force (0: detect), a block-size code, then the stream.
//   file_fuzzer:   a stream type to force (0: detect), then the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvane::Tessaro::Fuzz {

inline constexpr size_t kHeaderSize = 2;

// Blocks of 7 bytes times the code, so that most cuts fall inside headers; 0 hands the stream over whole.
inline constexpr size_t kBlockUnit = 7;

inline constexpr size_t kFileHeaderSize = 1;

}  // namespace Korvane::Tessaro::Fuzz
