// What a fuzzer's input means.
//   stream_fuzzer: a stream type to force (0: detect), a block-size code, a flags byte, then the stream.
//   file_fuzzer:   a stream type to force (0: detect), a pass code, then the file.
//   rtp_fuzzer:    an encode-type code, a flags byte, then packets, each behind a big-endian u16 length.
//   ivs_fuzzer:    a parse type, then the block.
// TESSARO_FUZZ_TYPE overrides the stream type of the first two.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Fuzz {

inline constexpr size_t kHeaderSize = 3;

// Blocks of 7 bytes times the code, so that most cuts fall inside headers; 0 hands the stream over whole.
inline constexpr size_t kBlockUnit = 7;

// The stream's flags: a key for encrypted frames.
inline constexpr uint8_t kStreamKeyBit = 0x01;

inline constexpr size_t kFileHeaderSize = 2;

// The pass code: bits 0-3 times the unit give where a slice begins, bits 4-6 times theirs its length (0: to
// the end); both 0 index the whole file. Bit 7 gives the analyzer a key.
inline constexpr uint8_t kSliceBits = 0x7F;
inline constexpr uint8_t kSliceStartBits = 0x0F;
inline constexpr int kSliceLengthShift = 4;
inline constexpr int64_t kSliceStartUnit = 509;
inline constexpr int64_t kSliceLengthUnit = 4093;
inline constexpr uint8_t kKeyBit = 0x80;

// The key that both roads are given: the one the test writers encrypt with.
inline constexpr uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                     0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

inline constexpr size_t kRtpHeaderSize = 2;

// What the encode-type code picks, modulo their number: a container of each kind, and one that has none of
// its own.
inline constexpr int32_t kRtpEncodeTypes[] = {
    TZ_VIDEO_MPEG4, TZ_VIDEO_H264,  TZ_VIDEO_H264_ALT, TZ_VIDEO_JPEG, TZ_AUDIO_G711A, TZ_AUDIO_G711U,
    TZ_AUDIO_AAC,   TZ_AUDIO_PCM16, TZ_AUDIO_G722,     TZ_AUDIO_AMR,  TZ_VIDEO_H265};

constexpr uint8_t RtpEncodeCode(int32_t encodeType)
{
    return static_cast<uint8_t>(std::ranges::find(kRtpEncodeTypes, encodeType) - std::begin(kRtpEncodeTypes));
}

// The RTP flags: drop frames with missing packets; the low bits pick the payload type that is expected,
// 96 plus their value.
inline constexpr uint8_t kRtpDiscardBit = 0x80;
inline constexpr uint8_t kRtpPayloadTypeBits = 0x07;
inline constexpr uint8_t kRtpFirstPayloadType = 96;

inline constexpr size_t kIvsHeaderSize = 1;

}  // namespace Korvane::Tessaro::Fuzz
