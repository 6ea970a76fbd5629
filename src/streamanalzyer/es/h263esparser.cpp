/*
 * Reads picture size and type from the headers of H.263 and of its Sorenson variant. The Sorenson
 * parser expects the start code at the first byte, while the H.263 one searches for it. The
 * Sorenson parser also keeps the picture type for GetFrameType, so ParseFrameInfo has to run
 * before that answer means anything.
 */
#include "streamanalzyer/es/h263esparser.h"

#include "base/bitreader.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

constexpr unsigned kStartCodeBits = 17;

// An H.263 picture start code is byte-aligned; two bits of the temporal reference complete its third byte.
constexpr std::array<uint32_t, 4> kPicturePrefixes = {0x80, 0x81, 0x82, 0x83};

// By source format; the others are reserved or announce an extended header.
constexpr std::array<Size, 6> kSourceFormats = {
    {{0, 0}, {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}}};

// Codes 0 and 1 announce a width and a height of 8 or 16 bits each. From 2 on the code less 2 is
// the table index: 3 gives entry 1, 176x144, and 7 ends at the last entry, 0x0.
Size ReadSorensonSize(CBitReader& bits)
{
    constexpr uint32_t kFirstFixedCode = 2;
    constexpr std::array<Size, 6> kFixedSizes = {
        {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}, {0, 0}}};
    const uint32_t code = bits.ReadBits(3);
    if (code >= kFirstFixedCode) {
        return kFixedSizes[code - kFirstFixedCode];
    }
    const unsigned count = code == 0 ? 8 : 16;
    Size size;
    size.width = static_cast<int32_t>(bits.ReadBits(count));
    size.height = static_cast<int32_t>(bits.ReadBits(count));
    return size;
}

}  // namespace

bool CH263Family::IsFrameStart(ByteSpan data) const
{
    // Sixteen zero bits and a one: bytes 00 00 and a third with its top bit set, which fits both
    // variants.
    return CBitReader(data).PeekBits(kStartCodeBits) == 1;
}

int CFLV1ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    CBitReader bits(data);
    bits.SkipBits(kStartCodeBits + 5 + 8);
    const Size size = ReadSorensonSize(bits);
    const auto type = static_cast<int32_t>(bits.ReadBits(2));
    if (bits.Ok()) {
        frame.width = size.width;
        frame.height = size.height;
    }
    frame.frameSubType = m_lastPictureType = bits.Ok() ? type : TZ_SUBTYPE_NONE;
    frame.frameRate = kDefaultFrameRate;
    return kNotParsed;
}

int CH263ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    CBitReader bits(Slice(data, FindPrefix(data, 0, kPicturePrefixes)));
    bits.SkipBits(22 + 8 + 5);
    const uint32_t format = bits.ReadBits(3);
    const bool isPredicted = bits.ReadBit();
    // Formats 6 and 7 lie outside the table and leave the record as it was, as does data that ends
    // too early.
    if (bits.Ok() && format < kSourceFormats.size()) {
        frame.width = kSourceFormats[format].width;
        frame.height = kSourceFormats[format].height;
        frame.frameSubType = isPredicted ? TZ_SUBTYPE_P : TZ_SUBTYPE_I;
    }
    return kNotParsed;
}

}  // namespace Korvane::Tessaro
