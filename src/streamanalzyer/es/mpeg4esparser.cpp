#include "streamanalzyer/es/mpeg4esparser.h"

#include <optional>

#include "base/bitreader.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

enum Shape : uint32_t { kRectangular, kBinary, kBinaryOnly, kGrayscale };

constexpr uint32_t kFirstVersion = 1;

// An optional identifier: version and priority.
uint32_t ReadVersion(CBitReader& bits)
{
    if (!bits.ReadBit()) {
        return kFirstVersion;
    }
    const uint32_t version = bits.ReadBits(4);
    bits.SkipBits(3);
    return version;
}

bool IsVideoObject(CBitReader bits)
{
    constexpr uint32_t kVideo = 1;
    ReadVersion(bits);
    return bits.ReadBits(4) == kVideo;
}

void SkipAspectAndControl(CBitReader& bits)
{
    constexpr uint32_t kExtendedAspectRatio = 15;
    constexpr unsigned kVbvParameterBits = 79;
    bits.SkipBits(bits.ReadBits(4) == kExtendedAspectRatio ? 8 + 8 : 0);
    if (bits.ReadBit()) {      // vol_control_parameters
        bits.SkipBits(2 + 1);  // chroma_format, low_delay
        bits.SkipBits(bits.ReadBit() ? kVbvParameterBits : 0);
    }
}

// A number behind a marker bit.
int32_t ReadMarked(CBitReader& bits, unsigned count)
{
    bits.SkipBits(1);
    return static_cast<int32_t>(bits.ReadBits(count));
}

void ReadTiming(CBitReader& bits, TZ_FRAME_INFO& frame)
{
    const int32_t resolution = ReadMarked(bits, 16);
    const bool fixedRate = ReadMarked(bits, 1) != 0;
    const uint32_t increment = fixedRate ? bits.ReadBits(BitLength(std::max(resolution - 1, 0))) : 0;
    if (increment != 0 && bits.Ok()) {
        frame.frameRate = resolution / static_cast<int32_t>(increment);
    }
    frame.frameRate = RateOrDefault(frame.frameRate);
}

// The result of the whole parse, or nothing for a layer that is only the shape of another.
std::optional<int> ReadLayer(CBitReader bits, TZ_FRAME_INFO& frame)
{
    constexpr unsigned kSizeBits = 13;
    bits.SkipBits(1 + 8);  // random_accessible_vol, video_object_type_indication
    const bool extended = ReadVersion(bits) != kFirstVersion;
    SkipAspectAndControl(bits);
    const uint32_t shape = bits.ReadBits(2);
    bits.SkipBits(shape == kGrayscale && extended ? 4 : 0);
    ReadTiming(bits, frame);
    if (shape == kBinaryOnly && !(extended && bits.ReadBit())) {
        return std::nullopt;
    }
    const int32_t width = ReadMarked(bits, kSizeBits);
    const int32_t height = ReadMarked(bits, kSizeBits);
    if (shape != kRectangular || !bits.Ok()) {
        return CESParser::kNotParsed;
    }
    frame.width = width;
    frame.height = height;
    return CESParser::kParsed;
}

// The seventh byte of the user data.
void ReadUserDataRate(ByteSpan userData, TZ_FRAME_INFO& frame)
{
    constexpr size_t kRateOffset = 6;
    constexpr uint8_t kMaxRate = 100;
    constexpr uint8_t kSlowest = 255;
    if (userData.size() <= kRateOffset ||
        FindStartCode(Slice(userData, 0, kRateOffset + kPrefixSize)) != kNotFound) {
        return;
    }
    const uint8_t rate = userData[kRateOffset];
    frame.frameRate = rate == kSlowest ? 1 : RateOrDefault(rate <= kMaxRate ? rate : 0);
}

bool ReadTimeCode(CBitReader bits, TZ_FRAME_INFO& frame)
{
    const auto hour = static_cast<int32_t>(bits.ReadBits(5));
    const auto minute = static_cast<int32_t>(bits.ReadBits(6));
    const int32_t second = ReadMarked(bits, 6);
    if (bits.Ok()) {
        frame.hour = hour;
        frame.minute = minute;
        frame.second = second;
    }
    return bits.Ok();
}

}  // namespace

int CMPEG4ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    if (const int32_t type = GetFrameType(data); type != TZ_SUBTYPE_NONE) {
        frame.frameSubType = type;
    }
    for (ByteSpan unit = NextUnit(data); !unit.empty() && unit[0] != Mpeg4::kVop; unit = NextUnit(unit)) {
        const CBitReader bits(unit.subspan(1));
        if (unit[0] == Mpeg4::kVisualObject && !IsVideoObject(bits)) {
            break;
        }
        if (unit[0] >= Mpeg4::kFirstLayer && unit[0] <= Mpeg4::kLastLayer) {
            if (const auto result = ReadLayer(bits, frame)) {
                return *result;
            }
        }
    }
    return kNotParsed;
}

int32_t Mpeg4::PictureTypeOf(ByteSpan data)
{
    constexpr std::array<int32_t, 4> kTypes = {TZ_SUBTYPE_I, TZ_SUBTYPE_P, TZ_SUBTYPE_B, TZ_SUBTYPE_P};
    const ByteSpan vop = Slice(data, FindWord(data, 0, StartCode(kVop)));
    return vop.size() > sizeof(uint32_t) ? kTypes[Bits(vop[sizeof(uint32_t)], 6, 2)] : TZ_SUBTYPE_NONE;
}

int32_t CMPEG4ESParser::GetFrameType(ByteSpan data) const
{
    return Mpeg4::PictureTypeOf(data);
}

bool CMPEG4ESParser::ParsePrivateFrameRate(ByteSpan layer, TZ_FRAME_INFO& frame)
{
    constexpr size_t kFormSize = 8;
    constexpr int32_t kMaxPlainRate = 30;
    if (layer.size() < kFormSize) {
        return false;
    }
    const auto field = [layer](unsigned firstBit, unsigned count) {
        CBitReader bits(layer);
        bits.SkipBits(firstBit);
        return static_cast<int32_t>(bits.ReadBits(count));
    };
    if (field(8, 16) == 0xC888) {
        if (const int32_t increment = field(43, 15); increment != 0) {
            frame.frameRate = field(25, 16) / increment;
        }
    } else if (field(0, 16) == 0x0086) {
        const int32_t rate = field(22, 16);
        frame.frameRate = rate <= kMaxPlainRate ? rate : kDefaultFrameRate;
    } else if (field(0, 32) == 0x00C80880) {
        frame.frameRate = field(36, 5);
    } else if (field(0, 16) == 0x00CA) {
        frame.frameRate = field(40, 5);
        return true;
    }
    return false;
}

bool CMPEG4ESParser::ParseCameraHeaders(ByteSpan headers, TZ_FRAME_INFO& frame)
{
    bool rateIsFinal = false;
    bool hasTime = false;
    for (ByteSpan unit = NextUnit(headers); !unit.empty(); unit = NextUnit(unit)) {
        const ByteSpan payload = unit.subspan(1);
        if (unit[0] == Mpeg4::kFirstLayer) {
            rateIsFinal |= ParsePrivateFrameRate(payload, frame);
        } else if (unit[0] == Mpeg4::kUserData && !rateIsFinal) {
            ReadUserDataRate(payload, frame);
        } else if (unit[0] == Mpeg4::kGroup) {
            hasTime |= ReadTimeCode(CBitReader(payload), frame);
        }
    }
    return hasTime;
}

}  // namespace Korvane::Tessaro
