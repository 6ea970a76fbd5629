// The headers of ITU-T H.265. A NAL unit is given from its header on and may be followed by others.
//
//     00 00 01 | forbidden (1) nal_unit_type (6) nuh_layer_id (6) temporal id (3) | escaped payload
#pragma once

#include <optional>

#include "base/rbspreader.h"

namespace Korvane::Tessaro::H265 {

inline constexpr size_t kNalHeaderSize = 2;

enum NalType : uint8_t {
    kLastOrdinarySlice = 9,
    kFirstRandomAccessSlice = 16,
    kLastRandomAccessSlice = 21,
    kVps = 32,
    kSps = 33,
    kPps = 34,
};

constexpr uint8_t TypeOf(uint8_t header)
{
    return header >> 1 & 0x3F;
}

constexpr bool IsParameterSet(uint8_t type)
{
    return type >= kVps && type <= kPps;
}

constexpr bool IsRandomAccessSlice(uint8_t type)
{
    return type >= kFirstRandomAccessSlice && type <= kLastRandomAccessSlice;
}

constexpr bool IsSlice(uint8_t type)
{
    return type <= kLastOrdinarySlice || IsRandomAccessSlice(type);
}

constexpr bool IsBaseLayer(ByteSpan nal)
{
    return nal.size() >= kNalHeaderSize && Bits(LoadU16BE(nal.data()), 3, 6) == 0;
}

inline constexpr size_t kVpsCount = 16;
inline constexpr size_t kSpsCount = 16;
inline constexpr size_t kPpsCount = 64;

// Rates are 0 when not stated. The readers give nothing for a damaged set, and ids below the counts above.

struct Vps {
    uint32_t id = 0;
    int32_t frameRate = 0;
};

struct Sps {
    uint32_t id = 0;
    uint32_t vpsId = 0;
    int32_t width = 0;  // as displayed
    int32_t height = 0;
    unsigned sliceAddressBits = 0;
    int32_t frameRate = 0;
};

struct Pps {
    uint32_t id = 0;
    uint32_t spsId = 0;
    bool dependentSlices = false;
    unsigned extraSliceHeaderBits = 0;
};

std::optional<Vps> ReadVps(ByteSpan nal);
std::optional<Sps> ReadSps(ByteSpan nal);
std::optional<Pps> ReadPps(ByteSpan nal);

}  // namespace Korvane::Tessaro::H265
