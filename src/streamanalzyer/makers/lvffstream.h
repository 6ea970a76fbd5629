// The Lvff stream, little-endian.
//
//      0  "00dc"
//      4  u32 length of the frame from byte 8 on
//      8  u32 time stamp
//     14  u16 frame rate
//     16  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CLvffStream final : public CMakerStream {
public:
    CLvffStream() : CMakerStream({TZ_STREAM_LVFF, kHeaderSize, kPrefixes}) {}

private:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint64_t kUncounted = 8;
    static constexpr uint32_t kSync = FourCC("00dc");
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kSync)};

    bool IsStartCode(uint32_t word) const override { return word == kSync; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        return {.headerSize = kHeaderSize,
                .frameSize = kUncounted + header.At(4).U32LE(),
                .timeStamp = header.At(8).S32LE()};
    }

    void CompleteVideo(CByteReader header, TZ_FRAME_INFO& frame) override
    {
        frame.frameRate = header.At(14).U16LE();
    }
};

}  // namespace Korvane::Tessaro
