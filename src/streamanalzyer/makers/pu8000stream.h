// The Pu8000 stream, little-endian.
//
//      0  u32 1
//      4  u32 1
//     16  u32 length of the payload
//     21  u8 kind: 0 is audio; 5, 8 and 23 are video; any other is reported without a type
//     24  payload
#pragma once

#include "base/codetable.h"
#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CPu8000Stream final : public CMakerStream {
public:
    static constexpr uint32_t kSync = Swap32(1);
    static constexpr size_t kHeaderSize = 24;

    CPu8000Stream() : CMakerStream(kFormat) {}

private:
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kSync)};
    static constexpr MakerFormat kFormat = {.streamType = TZ_STREAM_PU8000,
                                            .headerWindow = kHeaderSize,
                                            .prefixes = kPrefixes,
                                            .needsEndCode = false,
                                            .labelsBadHeaders = false};
    static constexpr CodePair kFrameTypes[] = {
        {0, TZ_FRAME_AUDIO}, {5, TZ_FRAME_VIDEO}, {8, TZ_FRAME_VIDEO}, {23, TZ_FRAME_VIDEO}};

    bool IsStartCode(uint32_t word) const override { return word == kSync; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        if (header.At(4).U32BE() != kSync) {
            return {};
        }
        return {.headerSize = kHeaderSize,
                .frameSize = uint64_t{kHeaderSize} + header.At(16).U32LE(),
                .frameType = MapCode(kFrameTypes, header.At(21).U8(), TZ_FRAME_NONE)};
    }

    // A bad header costs its first two words.
    bool FindFrameEnd(CLogicData& /*data*/, size_t /*start*/, TZ_FRAME_INFO& frame) override
    {
        SetFrameLength(frame, 2 * kCodeSize);
        return true;
    }
};

}  // namespace Korvane::Tessaro
