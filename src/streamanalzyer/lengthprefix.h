// H.264 and H.265 as containers store them: NAL units behind lengths, not start codes (ISO/IEC 14496-15).
#pragma once

#include <array>

#include "base/bytereader.h"

namespace Korvane::Tessaro {

inline constexpr std::array<uint8_t, 4> kLongStartCode = {0, 0, 0, 1};

// Calls `visit` with each unit that stands whole behind a four-byte big-endian length. An empty unit, or one
// that would run past the end, ends the walk. Returns the bytes walked.
template <typename Visitor>
size_t ForEachPrefixedUnit(ByteSpan bytes, Visitor visit)
{
    CByteReader reader(bytes);
    size_t walked = 0;
    for (ByteSpan unit; !(unit = reader.Bytes(reader.U32BE())).empty(); walked = reader.Position()) {
        visit(unit);
    }
    return walked;
}

// Overwrites the lengths of that walk with start codes. Returns the bytes walked.
inline size_t LengthPrefixToStartCode(MutableByteSpan bytes)
{
    return ForEachPrefixedUnit(bytes, [bytes](ByteSpan unit) {
        std::ranges::copy(kLongStartCode,
                          bytes.data() + (unit.data() - bytes.data()) - kLongStartCode.size());
    });
}

}  // namespace Korvane::Tessaro
