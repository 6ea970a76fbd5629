// The Tdwy stream, little-endian. The sync code tells three kinds of block apart:
//
//     video                               audio                  of unknown meaning
//      0  00 00 00 02                      0  00 01 A0 00         0  00 01 16 00
//     12  u32 frame number                 4  320 bytes           4  44 bytes
//     16  u32 time stamp
//     20  u32 length of the payload
//     32  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

// Tells the base class where each block ends, using the sync word alone for audio and the unknown
// kind and the stated length for video. IsStartCode admits three sync words, and ReadHeader
// branches on the one that CurrentCode gives. What it returns carries the size and, for video,
// also the time stamp and frame number.
class CTdwyStream final : public CMakerStream {
public:
    static constexpr uint32_t kVideoSync = 0x00000002;
    static constexpr size_t kHeaderSize = 32;

    CTdwyStream() : CMakerStream({TZ_STREAM_TDWY, kHeaderSize, kPrefixes}) {}

    static bool IsSync(uint32_t word)
    {
        return word == kVideoSync || word == kAudioSync || word == kOtherSync;
    }

private:
    static constexpr uint32_t kAudioSync = 0x0001A000;
    static constexpr uint32_t kOtherSync = 0x00011600;
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kVideoSync), PrefixOf(kAudioSync),
                                             PrefixOf(kOtherSync)};
    // The sync word counts in both sizes: 4 + 320 here and 4 + 44 below.
    static constexpr size_t kAudioSize = 324;
    static constexpr size_t kOtherSize = 48;

    bool IsStartCode(uint32_t word) const override { return IsSync(word); }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        switch (CurrentCode()) {
            case kAudioSync:
                return {.frameSize = kAudioSize, .lookAhead = kCodeSize, .frameType = TZ_FRAME_AUDIO};
            case kOtherSync: return {.frameSize = kOtherSize, .frameType = TZ_FRAME_NONE};
            default:
                // IsStartCode lets no fourth code through, so this is video. The sum is made in 64
                // bits, so a length near the 32-bit limit cannot wrap; a length of 1000 gives
                // 1032.
                return {.headerSize = kHeaderSize,
                        .frameSize = uint64_t{kHeaderSize} + header.At(20).U32LE(),
                        .lookAhead = kCodeSize,
                        .timeStamp = header.At(16).S32LE(),
                        .number = header.At(12).S32LE()};
        }
    }
};

}  // namespace Korvane::Tessaro
