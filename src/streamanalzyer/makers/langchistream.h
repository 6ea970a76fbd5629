// The LangChi stream, little-endian. The payload follows the header, or the extension where there is one.
//
//     header, 28 bytes                    extension, 60 bytes
//      0  00 00 01 B3                     28  "LAUNCHDIGITAL"
//      4  u32 time stamp                  48  "H264" for that codec
//     16  s16 frame number                56  s16 width
//     20  u32 length of the payload       58  s16 height
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CLangChiStream final : public CMakerStream {
public:
    static constexpr std::string_view kExtensionMagic = "LAUNCHDIGITAL";
    static constexpr size_t kExtensionSize = 60;

    CLangChiStream() : CMakerStream({TZ_STREAM_LANGCHI, kHeaderSize + kExtensionSize, kStartCodePrefixes}) {}

private:
    static constexpr uint32_t kSync = StartCode(0xB3);
    static constexpr size_t kHeaderSize = 28;

    static bool IsExtended(CByteReader header)
    {
        return StartsWith(header.At(kHeaderSize).Rest(), kExtensionMagic);
    }

    bool IsStartCode(uint32_t word) const override { return word == kSync; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        const size_t headerSize = kHeaderSize + (IsExtended(header) ? kExtensionSize : 0);
        return {.headerSize = headerSize,
                .frameSize = uint64_t{headerSize} + header.At(20).U32LE(),
                .codec = TaggedCodec(header, 48),
                .timeStamp = header.At(4).S32LE(),
                .number = header.At(16).S16LE()};
    }

    // Without the magic these two fields lie in the payload, and count only where the picture tells no size.
    void CompleteVideo(CByteReader header, TZ_FRAME_INFO& frame) override
    {
        if (IsExtended(header) || frame.width == 0) {
            frame.width = header.At(56).S16LE();
            frame.height = header.S16LE();
        }
    }
};

}  // namespace Korvane::Tessaro
