// AAC's configuration and its transport header (ISO/IEC 14496-3, 1.6.2.1 and 1.A.2.2).
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace Korvane::Tessaro {

inline constexpr uint8_t kAacLowComplexity = 2;

struct AacConfig {
    uint8_t objectType = 0;
    uint8_t frequencyIndex = 0;
    uint8_t channelConfig = 0;

    bool operator==(const AacConfig&) const = default;
};

// From the first two bytes of an AudioSpecificConfig.
std::optional<AacConfig> ReadAacConfig(ByteSpan bytes);

// From an ADTS header, whose sync word is not tested.
std::optional<AacConfig> ReadAdtsConfig(ByteSpan bytes);

// Nothing for the indexes from 12 on.
std::optional<int32_t> AacSampleRate(uint8_t frequencyIndex);

inline constexpr size_t kAdtsHeaderSize = 7;
using AdtsHeader = std::array<uint8_t, kAdtsHeaderSize>;

// A payload too long for the 13-bit length field gets the largest length there is.
AdtsHeader MakeAdtsHeader(const AacConfig& config, size_t payloadSize);

// For a container's AAC: the header names the plain profile whatever the track's is, for a decoder finds the
// extensions by itself, and a fourth bit of the channel configuration goes into the private bit.
AdtsHeader MakeLowComplexityAdtsHeader(AacConfig config, size_t payloadSize);

}  // namespace Korvane::Tessaro
