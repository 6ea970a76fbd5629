#include "base/rbspreader.h"

namespace Korvane::Tessaro {

ByteSpan UnescapeRbsp(ByteSpan payload, MutableByteSpan room)
{
    constexpr uint8_t kStartCodeEnd = 1;
    constexpr uint8_t kEscape = 3;
    size_t size = 0;
    size_t zeros = 0;
    for (const uint8_t byte : payload) {
        if (zeros >= 2 && byte == kStartCodeEnd) {
            return room.first(size - 2);
        }
        if (size == room.size()) {
            break;
        }
        if (zeros < 2 || byte != kEscape) {
            room[size++] = byte;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return room.first(size);
}

void SkipCodes(CBitReader& bits, uint64_t count)
{
    for (; count > 0 && bits.Ok(); --count) {
        bits.ReadUE();
    }
}

int32_t ReadCroppedSide(CBitReader& bits, int32_t side, unsigned unit)
{
    const int64_t before = bits.ReadUE();
    const int64_t after = bits.ReadUE();
    const int64_t left = side - (before + after) * unit;
    return left > 0 ? static_cast<int32_t>(left) : side;
}

void SkipVuiAppearance(CBitReader& bits)
{
    constexpr uint32_t kExtendedAspectRatio = 255;
    if (bits.ReadBit() && bits.ReadBits(8) == kExtendedAspectRatio) {
        bits.SkipBits(16 + 16);
    }
    if (bits.ReadBit()) {  // overscan_info_present_flag
        bits.SkipBits(1);
    }
    if (bits.ReadBit()) {  // video_signal_type_present_flag
        bits.SkipBits(3 + 1);
        if (bits.ReadBit()) {  // colour_description_present_flag
            bits.SkipBits(3 * 8);
        }
    }
    if (bits.ReadBit()) {  // chroma_loc_info_present_flag
        SkipCodes(bits, 2);
    }
}

int32_t ReadFrameRate(CBitReader& bits, unsigned ticksPerFrame)
{
    const uint64_t unitsPerFrame = uint64_t{bits.ReadBits(32)} * ticksPerFrame;
    const uint32_t timeScale = bits.ReadBits(32);
    if (!bits.Ok() || unitsPerFrame == 0 || timeScale / unitsPerFrame > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(timeScale / unitsPerFrame);
}

}  // namespace Korvane::Tessaro
