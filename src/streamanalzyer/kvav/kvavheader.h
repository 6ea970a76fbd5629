// A KVAV frame, little-endian:
//
//      0  "KVAV"
//      4  u8 kind, u8 sub byte, two reserved bytes
//      8  u32 sequence number
//     12  u32 length L of the whole frame
//     16  u32 packed date
//     20  u16 time stamp in milliseconds
//     22  u8 length E of the extension area
//     23  u8 sum of the bytes before it
//     24  E bytes of extension tags, then the body
//    L-8  "kvav", u32 L
#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kKVAVHeaderMagic = FourCC("KVAV");
inline constexpr uint32_t kKVAVTrailerMagic = FourCC("kvav");
inline constexpr size_t kKVAVHeaderSize = 24;
inline constexpr size_t kKVAVTrailerSize = 8;

struct KVAVHeader {
    uint32_t magic = 0;
    uint8_t kind = 0;
    uint8_t subByte = 0;
    uint32_t sequence = 0;
    uint32_t frameLength = 0;
    uint32_t packedDate = 0;
    uint16_t timeStamp = 0;
    uint8_t extensionLength = 0;
    bool checksumHolds = false;  // false also when the header was cut short

    size_t BodyOffset() const { return kKVAVHeaderSize + extensionLength; }
    bool HasRoomForItself() const { return frameLength >= BodyOffset() + kKVAVTrailerSize; }
    size_t BodyLength() const { return frameLength - BodyOffset() - kKVAVTrailerSize; }
};

KVAVHeader ReadKVAVHeader(ByteSpan bytes);

// Sets the frame's type and sub-type.
void ClassifyKVAVFrame(const KVAVHeader& header, TZ_FRAME_INFO& frame);

// The detector's test, which is stricter than the parser's and does not look at the magic.
bool IsValidKVAVHeader(ByteSpan bytes);

}  // namespace Korvane::Tessaro
