// Reading the headers of H.264, H.265 and SVAC, which escape their bytes and describe video alike.
#pragma once

#include <array>

#include "base/bitreader.h"

namespace Korvane::Tessaro {

// Copies a NAL unit's payload without its emulation-prevention bytes (ITU-T H.264, 7.4.1), up to the next
// start code and as far as `room` goes. Answers the part of `room` that it filled.
ByteSpan UnescapeRbsp(ByteSpan payload, MutableByteSpan room);

template <size_t Capacity>
struct RbspRoom {
    std::array<uint8_t, Capacity> room;
};

// A bit reader over the first `Capacity` bytes of a NAL unit's payload. The span may go on beyond the unit.
template <size_t Capacity>
class CRbspReader : private RbspRoom<Capacity>, public CBitReader {
public:
    explicit CRbspReader(ByteSpan payload) : CBitReader(UnescapeRbsp(payload, this->room)) {}
    CRbspReader(const CRbspReader&) = delete;
    CRbspReader& operator=(const CRbspReader&) = delete;
};

// Enough for the leading fields of a slice header or of a picture parameter set.
inline constexpr size_t kShortHeaderSize = 32;
using CShortHeaderReader = CRbspReader<kShortHeaderSize>;

// Enough for a sequence parameter set with every scaling list and reference picture set spelled out.
using CParameterSetReader = CRbspReader<8 * kKiB>;

// A sequence header that states a longer side is damaged.
inline constexpr uint64_t kMaxPictureSide = 1 << 20;

inline constexpr uint64_t kMacroblockSide = 16;

// Passes over `count` Exp-Golomb codes, signed or not.
void SkipCodes(CBitReader& bits, uint64_t count);

// What is left of a side after the two crop offsets that stand next, counted in `unit` samples. Offsets that
// would leave nothing are ignored.
int32_t ReadCroppedSide(CBitReader& bits, int32_t side, unsigned unit);

// Samples to a chroma sample, by chroma_format_idc.
constexpr unsigned ChromaStepX(uint32_t chromaFormat)
{
    return chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
}

constexpr unsigned ChromaStepY(uint32_t chromaFormat)
{
    return chromaFormat == 1 ? 2 : 1;
}

inline constexpr uint32_t kChroma420 = 1;
inline constexpr uint32_t kChroma444 = 3;

// Passes over the aspect ratio, overscan, signal type and chroma location that begin the video usability
// information (ITU-T H.264, E.1.1; H.265, E.2.1).
void SkipVuiAppearance(CBitReader& bits);

// Whole frames a second from num_units_in_tick and time_scale; 0 when they do not tell.
int32_t ReadFrameRate(CBitReader& bits, unsigned ticksPerFrame);

}  // namespace Korvane::Tessaro
