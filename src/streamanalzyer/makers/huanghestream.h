// The HuangHe stream, little-endian.
//
//      0  00 00 01 0B or 00 00 01 0E
//      4  u32 length of the frame from byte 12 on
//      8  u32 frame number
//     36  u32 time stamp
//     44  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CHuangHeStream final : public CMakerStream {
public:
    CHuangHeStream() : CMakerStream({TZ_STREAM_HUANGHE, kHeaderSize, kStartCodePrefixes}) {}

private:
    static constexpr size_t kHeaderSize = 44;
    static constexpr uint64_t kUncounted = 12;
    static constexpr uint32_t kSync = StartCode(0x0B);
    static constexpr uint32_t kOtherSync = StartCode(0x0E);

    bool IsStartCode(uint32_t word) const override { return word == kSync || word == kOtherSync; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        return {.headerSize = kHeaderSize,
                .frameSize = kUncounted + header.At(4).U32LE(),
                .timeStamp = header.At(36).S32LE(),
                .number = header.At(8).S32LE()};
    }
};

}  // namespace Korvane::Tessaro
