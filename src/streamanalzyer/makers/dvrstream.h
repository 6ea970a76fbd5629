// The Dvr stream, little-endian. Blocks that begin with 11 00 09 02 or 11 10 09 02 are passed over.
//
//      0  10 00 09 02 or 90 00 09 02
//      4  u32 length of the payload
//     16  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

// Supplies codes and lengths to the shared maker scheme, which picks the codec by the look of the
// payload.
class CDvrStream final : public CMakerStream {
public:
    static constexpr uint32_t kSync = 0x10000902;
    static constexpr uint32_t kOtherSync = 0x90000902;

    CDvrStream() : CMakerStream({TZ_STREAM_DVR, kHeaderSize, kPrefixes}) {}

private:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kBlockCode = 0x11000902;
    static constexpr uint32_t kOtherBlockCode = 0x11100902;
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kSync), PrefixOf(kOtherSync), PrefixOf(kBlockCode),
                                             PrefixOf(kOtherBlockCode)};

    bool IsStartCode(uint32_t word) const override { return word == kSync || word == kOtherSync; }

    // The base class calls a frame bad unless an end code follows it, so the blocks that are
    // passed over must count here, or a good frame in front of one would be rejected.
    bool IsEndCode(uint32_t word) const override
    {
        return IsStartCode(word) || word == kBlockCode || word == kOtherBlockCode;
    }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        // A length of 100 gives 116. A length of 0 gives 16, which still meets the lower bound of
        // the size check.
        return {.headerSize = kHeaderSize, .frameSize = uint64_t{kHeaderSize} + header.At(4).U32LE()};
    }

    void SetFrameLength(TZ_FRAME_INFO& frame, size_t length) const override
    {
        // A skipped length of 10 gives a body of 0, and one of 50 a body of 34.
        SetSkippedLengths(frame, length, kHeaderSize);
    }
};

}  // namespace Korvane::Tessaro
