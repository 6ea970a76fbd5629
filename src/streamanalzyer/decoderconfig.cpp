/*
 * Splits the parameter sets out of two kinds of configuration record as spans, and puts a unit
 * into start-code form. Both records go through one unit reader that moves a shared position on,
 * so counts must be read in the order they are stored.
 */
#include "streamanalzyer/decoderconfig.h"

#include "streamanalzyer/lengthprefix.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kSpsCountOffset = 5;
constexpr unsigned kSpsCountBits = 5;
constexpr size_t kArrayCountOffset = 22;

std::optional<LostUnit> ReadUnits(CByteReader& reader, uint32_t count, std::vector<ByteSpan>& units)
{
    for (; count > 0; --count) {
        // Braces evaluate from left to right, so bytesLeft counts what remains behind the length
        // field: a length of 40 with 10 bytes after it is reported as 40 and 10.
        const LostUnit unit{reader.U16BE(), reader.Remaining()};
        const ByteSpan bytes = reader.Bytes(unit.length);
        if (!reader.Ok()) {
            return unit;
        }
        units.push_back(bytes);
    }
    return std::nullopt;
}

}  // namespace

AvcConfig ReadAvcConfig(ByteSpan record)
{
    CByteReader reader(record);
    AvcConfig config;
    config.lost = ReadUnits(reader, Bits(reader.At(kSpsCountOffset).U8(), 0, kSpsCountBits), config.sps);
    // The PPS count lies right behind the last SPS, so after a lost SPS its place is unknown.
    if (!config.lost) {
        config.lost = ReadUnits(reader, reader.U8(), config.pps);
    }
    return config;
}

HevcConfig ReadHevcConfig(ByteSpan record)
{
    CByteReader reader(record);
    HevcConfig config;
    for (uint32_t arrays = reader.At(kArrayCountOffset).U8(); arrays > 0 && !config.lost; --arrays) {
        config.lost = ReadUnits(reader, reader.Skip(1).U16BE(), config.units);
    }
    return config;
}

void AppendWithStartCode(std::vector<uint8_t>& bytes, ByteSpan unit)
{
    bytes.insert(bytes.end(), kLongStartCode.begin(), kLongStartCode.end());
    bytes.insert(bytes.end(), unit.begin(), unit.end());
}

}  // namespace Korvane::Tessaro
