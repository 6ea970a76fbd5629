/*
 * Builds a seven-byte ADTS header whose 13-bit length counts the header too, so the payload may
 * have at most 8184 bytes.
 */
#include "support/writers/adts.h"

namespace Korvane::Tessaro::Test {

Bytes AdtsHeader(size_t payloadSize)
{
    // A payload of 100 gives 107, spread over three bytes as 80, 0D and 7F.
    const size_t length = payloadSize + 7;
    return ByteWriter()
        .Add({0xFF, 0xF1, 0x50})
        .U8(0x80 | length >> 11)
        .U8(length >> 3 & 0xFF)
        .U8((length & 7) << 5 | 0x1F)
        .U8(0xFC)
        .Take();
}

}  // namespace Korvane::Tessaro::Test
