// The Sanli stream, little-endian.
//
//      0  00 0D 53 54
//      4  u32 length of the payload
//     15  u8 kind: 1 is video; any other is reported as a bad frame
//     32  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CSanliStream final : public CMakerStream {
public:
    static constexpr uint32_t kSync = 0x000D5354;
    static constexpr size_t kHeaderSize = 32;

    CSanliStream() : CMakerStream({TZ_STREAM_SANLI, kHeaderSize, kPrefixes}) {}

private:
    static constexpr uint8_t kVideo = 1;
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kSync)};

    bool IsStartCode(uint32_t word) const override { return word == kSync; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        if (header.At(15).U8() != kVideo) {
            return {};
        }
        return {.headerSize = kHeaderSize, .frameSize = uint64_t{kHeaderSize} + header.At(4).U32LE()};
    }
};

}  // namespace Korvane::Tessaro
