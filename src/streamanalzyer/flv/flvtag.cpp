/*
 * Checks tag headers, sorts tag data into kinds and builds the frame for each kind. An FlvPacket
 * is made first; its kind then decides what BuildFlvFrame does. Sequence headers give no frame
 * here: what they told reaches later packets through the FlvCodecConfig that the caller passes in.
 * No state is kept, and joined frames live in the caller's copy list.
 */
#include "streamanalzyer/flv/flvtag.h"

#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

using Kind = FlvPacket::Kind;

constexpr uint32_t kInterFrame = 2;
constexpr size_t kAvcHeaderSize = 5;
constexpr size_t kAacHeaderSize = 2;

// AVC and AAC number their packet types alike.
Kind KindByPacketType(ByteSpan data, size_t headerSize, Kind config, Kind frame)
{
    constexpr uint8_t kSequenceHeader = 0;
    constexpr uint8_t kCodedData = 1;
    // Comes before data[1] is read; data cut off inside its header counts as no frame.
    if (data.size() < headerSize) {
        return Kind::kNothing;
    }
    return data[1] == kSequenceHeader ? config : data[1] == kCodedData ? frame : Kind::kNothing;
}

// False unless the units fill the bytes exactly. An empty unit becomes a start code alone.
bool ConvertUnits(MutableByteSpan units)
{
    constexpr uint8_t kEmptyUnit[] = {0, 0, 0, 0};
    // Each pass skips what was converted. Four zero bytes there are a length of 0, so a start code
    // of the same size replaces them and the conversion resumes behind it.
    while (StartsWith(units = units.subspan(LengthPrefixToStartCode(units)), kEmptyUnit)) {
        std::ranges::copy(kLongStartCode, units.begin());
        units = units.subspan(kLongStartCode.size());
    }
    return units.empty();
}

}  // namespace

std::optional<FlvTagHeader> ReadFlvTagHeader(ByteSpan bytes)
{
    CByteReader reader(bytes);
    // Braces evaluate left to right, so the reads follow the order of the bytes.
    FlvTagHeader header = {reader.U8(), reader.U24BE(), reader.U24BE()};
    // Bytes 00 00 10, then 01, give 0x01000010.
    header.timeStamp |= uint32_t{reader.U8()} << 24;
    const bool isTag = IsFlvTagType(header.type) && header.dataSize != 0 && reader.U24BE() == 0;
    return isTag && reader.Ok() ? std::optional(header) : std::nullopt;
}

FlvPacket::FlvPacket(uint8_t tagType, ByteSpan data) : flags(CByteReader(data).U8())
{
    if (tagType == Flv::kVideoTag) {
        // 0x27 splits into codec 7, AVC, and frame type 2, an inter frame.
        codec = static_cast<uint8_t>(Bits(flags, 0, 4));
        isInterFrame = Bits(flags, 4, 4) == kInterFrame;
        if (codec == Flv::kAvc) {
            kind = KindByPacketType(data, kAvcHeaderSize, Kind::kAvcConfig, Kind::kAvcUnits);
            payload = Slice(data, kAvcHeaderSize);
        } else if (codec == Flv::kSorenson || codec == Flv::kMpeg4) {
            kind = Kind::kPlainFrame;
            payload = Slice(data, 1);
        }
    } else if (tagType == Flv::kAudioTag) {
        codec = static_cast<uint8_t>(Bits(flags, 4, 4));
        if (codec == Flv::kAac) {
            kind = KindByPacketType(data, kAacHeaderSize, Kind::kAacConfig, Kind::kAacFrame);
            payload = Slice(data, kAacHeaderSize);
        } else {
            // The first byte stays in front: it alone names the formats that have no encode type.
            kind = Kind::kPlainFrame;
            payload = data;
        }
    }
}

ByteSpan ParameterSetsFor(const FlvPacket& packet, const FlvCodecConfig& config)
{
    const bool wanted = packet.kind == Kind::kAvcUnits && !packet.isInterFrame;
    return wanted && config.parameterSets ? ByteSpan(*config.parameterSets) : ByteSpan();
}

ByteSpan BuildFlvFrame(const FlvPacket& packet, const FlvCodecConfig& config, CFrameCopyList& copies)
{
    switch (packet.kind) {
        case Kind::kPlainFrame: return packet.payload;
        case Kind::kAacFrame:
            return copies.Join(MakeAdtsHeader(config.aac, packet.payload.size()), packet.payload);
        case Kind::kAvcUnits: {
            // The kept sets already have start codes, so the conversion covers just the payload at
            // the end.
            const MutableByteSpan frame = copies.Join(ParameterSetsFor(packet, config), packet.payload);
            return ConvertUnits(frame.last(packet.payload.size())) ? frame : ByteSpan();
        }
        default: return {};
    }
}

}  // namespace Korvane::Tessaro
