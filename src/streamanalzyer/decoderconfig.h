// The records in which containers keep the parameter sets of H.264 and H.265 (ISO/IEC 14496-15).
//
//   AVCDecoderConfigurationRecord    5 SPS count (low 5 bits), the SPS units, a PPS count byte, the PPS units
//   HEVCDecoderConfigurationRecord  22 array count; an array is a type byte, a 16-bit count and its units
//   unit                             a 16-bit length and that many bytes
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Korvane::Tessaro {

// A unit that runs past the end of its record. The units before it are kept.
struct LostUnit {
    size_t length = 0;
    size_t bytesLeft = 0;
};

// The units point into the record.
struct AvcConfig {
    std::vector<ByteSpan> sps;
    std::vector<ByteSpan> pps;
    std::optional<LostUnit> lost;
};

struct HevcConfig {
    std::vector<ByteSpan> units;
    std::optional<LostUnit> lost;
};

AvcConfig ReadAvcConfig(ByteSpan record);
HevcConfig ReadHevcConfig(ByteSpan record);

// Appends 00 00 00 01 and the unit.
void AppendWithStartCode(std::vector<uint8_t>& bytes, ByteSpan unit);

}  // namespace Korvane::Tessaro
