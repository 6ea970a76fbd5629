/*
 * Reads size, rate, picture type and time from MPEG-4 headers, in two separate ways.
 * ParseFrameInfo goes through the units before the VOP and takes size and rate from a video object
 * layer. ParseCameraHeaders reads all units it is given and weighs the layer's fixed rate, the
 * private layer forms and the user data against each other. Both share the bit-level helpers,
 * which must consume the layer's fields in coded order, since each optional field shifts all that
 * follow.
 */
#include "streamanalzyer/es/mpeg4esparser.h"

#include <algorithm>
#include <optional>

#include "base/bitreader.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

// The values are the two bits of the layer's shape field, so the order must stay.
enum Shape : uint32_t { kRectangular, kBinary, kBinaryOnly, kGrayscale };

constexpr uint32_t kFirstVersion = 1;

// An optional identifier: version and priority.
uint32_t ReadVersion(CBitReader& bits)
{
    // Without the identifier the version is 1; with it, the priority is skipped so that the reader
    // stands at the next field.
    if (!bits.ReadBit()) {
        return kFirstVersion;
    }
    const uint32_t version = bits.ReadBits(4);
    bits.SkipBits(3);
    return version;
}

// Works on its own copy of the reader, so the caller's position does not move.
bool IsVideoObject(CBitReader bits)
{
    constexpr uint32_t kVideo = 1;
    ReadVersion(bits);
    return bits.ReadBits(4) == kVideo;
}

void SkipAspectAndControl(CBitReader& bits)
{
    constexpr uint32_t kExtendedAspectRatio = 15;
    // Bit rate, buffer size and occupancy, each in two parts with marker bits: 15+1+15+1, 15+1+3
    // and 11+1+15+1 make 79.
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

// The rate of a fixed vop rate, truncated; nothing when the layer states none.
std::optional<int32_t> ReadFixedRate(CBitReader& bits)
{
    const int32_t resolution = ReadMarked(bits, 16);
    const bool fixedRate = ReadMarked(bits, 1) != 0;
    // The increment takes as many bits as resolution - 1 needs: 30000 means 15 bits, and an
    // increment of 1001 then gives 29. The max keeps a resolution of 0 from going negative.
    const uint32_t increment = fixedRate ? bits.ReadBits(BitLength(std::max(resolution - 1, 0))) : 0;
    if (increment == 0 || !bits.Ok()) {
        return std::nullopt;
    }
    return resolution / static_cast<int32_t>(increment);
}

// What the later fields depend on: whether some of them are present at all follows from version
// and shape.
struct LayerStart {
    bool extended = false;
    uint32_t shape = kRectangular;
};

// The fields of a layer before its timing.
LayerStart ReadLayerStart(CBitReader& bits)
{
    bits.SkipBits(1 + 8);  // random_accessible_vol, video_object_type_indication
    LayerStart start;
    start.extended = ReadVersion(bits) != kFirstVersion;
    SkipAspectAndControl(bits);
    start.shape = bits.ReadBits(2);
    // The four bits exist only for a grayscale shape in a version other than 1.
    bits.SkipBits(start.shape == kGrayscale && start.extended ? 4 : 0);
    return start;
}

// The result of the whole parse, or nothing for a layer that is only the shape of another.
std::optional<int> ReadLayer(CBitReader bits, TZ_FRAME_INFO& frame)
{
    constexpr unsigned kSizeBits = 13;
    const auto [extended, shape] = ReadLayerStart(bits);
    // Written before the size is judged, so a layer refused below has still set the rate.
    frame.frameRate = RateOrDefault(ReadFixedRate(bits).value_or(frame.frameRate));
    // The extra bit is read only for a shape layer of a later version. Nothing returned lets
    // ParseFrameInfo go on to the next layer, whereas kNotParsed below ends its search.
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

// The rate that a layer states by a fixed vop rate, when it is at least 1.
std::optional<int32_t> StatedRateOf(ByteSpan layer)
{
    CBitReader bits(layer);
    ReadLayerStart(bits);
    const auto rate = ReadFixedRate(bits);
    // A rate below 1 is truncated to 0, as 10 / 15 is, and counts as not stated, which leaves room
    // for the other sources.
    return rate && *rate > 0 ? rate : std::nullopt;
}

// The seventh byte of the user data. Encoders put their name there, in text, which holds no rate.
void ReadUserDataRate(ByteSpan userData, TZ_FRAME_INFO& frame)
{
    constexpr size_t kRateOffset = 6;
    constexpr uint8_t kMaxRate = 100;
    constexpr uint8_t kSlowest = 255;
    const auto isText = [](uint8_t byte) { return byte >= ' ' && byte <= '~'; };
    // The unit must reach the seventh byte. A start code found in this window begins at offset 6
    // at the latest, so the rate byte would no longer belong to the user data.
    if (userData.size() <= kRateOffset ||
        FindStartCode(Slice(userData, 0, kRateOffset + kPrefixSize)) != kNotFound ||
        std::ranges::all_of(userData.first(kRateOffset + 1), isText)) {
        return;
    }
    const uint8_t rate = userData[kRateOffset];
    // 25 is passed on as it is, 180 is handed over as 0 to be replaced by the default, and 255
    // stands for 1.
    frame.frameRate = rate == kSlowest ? 1 : RateOrDefault(rate <= kMaxRate ? rate : 0);
}

bool ReadTimeCode(CBitReader bits, TZ_FRAME_INFO& frame)
{
    const auto hour = static_cast<int32_t>(bits.ReadBits(5));
    const auto minute = static_cast<int32_t>(bits.ReadBits(6));
    const int32_t second = ReadMarked(bits, 6);
    // The three parts are written together or not at all, so a cut header cannot mix two times.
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
    // Looked up separately because the loop below stops before the VOP and may return at a layer
    // ahead of it.
    if (const int32_t type = GetFrameType(data); type != TZ_SUBTYPE_NONE) {
        frame.frameSubType = type;
    }
    for (ByteSpan unit = NextUnit(data); !unit.empty() && unit[0] != Mpeg4::kVop; unit = NextUnit(unit)) {
        const CBitReader bits(unit.subspan(1));
        // A visual object that is not video ends the search, as the layers behind it would not
        // describe a picture.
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
    // The type is in the top two bits of the byte after the four-byte start code: 0x56 begins with
    // 01 and gives P. A start code with nothing after it gives no type.
    return vop.size() > sizeof(uint32_t) ? kTypes[Bits(vop[sizeof(uint32_t)], 6, 2)] : TZ_SUBTYPE_NONE;
}

int32_t CMPEG4ESParser::GetFrameType(ByteSpan data) const
{
    return Mpeg4::PictureTypeOf(data);
}

bool CMPEG4ESParser::ParsePrivateFrameRate(ByteSpan layer, TZ_FRAME_INFO& frame)
{
    // Eight bytes cover every field read below; the furthest ends at bit 58.
    constexpr size_t kFormSize = 8;
    constexpr int32_t kMaxPlainRate = 30;
    if (layer.size() < kFormSize) {
        return false;
    }
    // Each call starts again from the first bit of the layer, so the offsets are absolute and the
    // order of the calls does not matter.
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
        // The other forms set a rate but answer false, so user data may still replace it.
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
        // Once a rate is final, further layers and user data are passed over; until then a later
        // source replaces an earlier one.
        if (unit[0] == Mpeg4::kFirstLayer && !rateIsFinal) {
            // A layer that states a fixed rate is taken at its word.
            const auto stated = StatedRateOf(payload);
            frame.frameRate = stated.value_or(frame.frameRate);
            // The private forms are tried only when no fixed rate was stated.
            rateIsFinal = stated || ParsePrivateFrameRate(payload, frame);
        } else if (unit[0] == Mpeg4::kUserData && !rateIsFinal) {
            ReadUserDataRate(payload, frame);
        } else if (unit[0] == Mpeg4::kGroup) {
            // Groups are read whatever the state of the rate, and a later readable one overwrites
            // the time.
            hasTime |= ReadTimeCode(CBitReader(payload), frame);
        }
    }
    return hasTime;
}

}  // namespace Korvane::Tessaro
