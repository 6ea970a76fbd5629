#include "streamanalzyer/adts.h"

#include "base/bitreader.h"

namespace Korvane::Tessaro {
namespace {

constexpr int32_t kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000,
                                    24000, 22050, 16000, 12000, 11025, 8000};

constexpr uint32_t kSyncWord = 0xFFF;
constexpr uint32_t kVariableBitRate = 0x7FF;
constexpr size_t kMaxFrameLength = 0x1FFF;

uint8_t ReadField(CBitReader& reader, unsigned bits)
{
    return static_cast<uint8_t>(reader.ReadBits(bits));
}

}  // namespace

std::optional<AacConfig> ReadAacConfig(ByteSpan bytes)
{
    CBitReader reader(bytes);
    const AacConfig config = {ReadField(reader, 5), ReadField(reader, 4), ReadField(reader, 4)};
    return reader.Ok() ? std::optional(config) : std::nullopt;
}

std::optional<AacConfig> ReadAdtsConfig(ByteSpan bytes)
{
    CBitReader reader(bytes);
    AacConfig config;
    reader.SkipBits(16);  // sync word, ID, layer, protection_absent
    config.objectType = static_cast<uint8_t>(reader.ReadBits(2) + 1);
    config.frequencyIndex = ReadField(reader, 4);
    reader.SkipBits(1);  // private_bit
    config.channelConfig = ReadField(reader, 3);
    return reader.Ok() ? std::optional(config) : std::nullopt;
}

std::optional<int32_t> AacSampleRate(uint8_t frequencyIndex)
{
    return frequencyIndex < std::size(kSampleRates) ? std::optional(kSampleRates[frequencyIndex])
                                                    : std::nullopt;
}

AdtsHeader MakeAdtsHeader(const AacConfig& config, size_t payloadSize)
{
    uint64_t bits = 0;
    const auto put = [&bits](unsigned count, size_t value) {
        bits = bits << count | Bits(static_cast<uint32_t>(value), 0, count);
    };
    put(12, kSyncWord);
    put(4, 1);  // MPEG-4, layer 0, no CRC
    put(2, config.objectType - 1u);
    put(4, config.frequencyIndex);
    put(1, 0);  // private_bit
    put(3, config.channelConfig);
    put(4, 0);  // copy and copyright bits
    put(13, std::min(payloadSize, kMaxFrameLength - kAdtsHeaderSize) + kAdtsHeaderSize);
    put(11, kVariableBitRate);
    put(2, 0);  // one raw data block

    AdtsHeader header;
    for (size_t i = 0; i < header.size(); ++i) {
        header[i] = static_cast<uint8_t>(bits >> (8 * (header.size() - 1 - i)));
    }
    return header;
}

AdtsHeader MakeLowComplexityAdtsHeader(AacConfig config, size_t payloadSize)
{
    config.objectType = kAacLowComplexity;
    AdtsHeader header = MakeAdtsHeader(config, payloadSize);
    // The private bit precedes the three bits of the channel configuration.
    header[2] |= static_cast<uint8_t>(Bits(config.channelConfig, 3, 1) << 1);
    return header;
}

}  // namespace Korvane::Tessaro
