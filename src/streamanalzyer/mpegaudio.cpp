#include "streamanalzyer/mpegaudio.h"

#include "base/bytereader.h"
#include "base/frameinfo.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kSync = 0x7FF;
enum Version : uint8_t { kVersion25 = 0, kReservedVersion = 1, kVersion2 = 2, kVersion1 = 3 };
constexpr uint8_t kLayer3 = kMpegAudioLayer3;
constexpr uint32_t kMono = 3;
constexpr uint32_t kFreeFormat = 0;
constexpr uint32_t kForbiddenBitrate = 15;
constexpr uint32_t kReservedRate = 3;

// In kbit/s, by bitrate index from 1: MPEG-1 layers I, II and III, then layer I and layers II and III of the
// lower rates.
constexpr uint16_t kBitrates[][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// By rate index, for MPEG-1, MPEG-2 and the 2.5 extension.
constexpr uint32_t kSampleRates[][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// The samples of a frame: in layer I, which counts in slots of four bytes; in layers II and III; and in
// layer III at the lower rates.
constexpr size_t kLayer1Samples = 384;
constexpr size_t kLayer1SlotSize = 4;
constexpr size_t kSamples = 1152;
constexpr size_t kLowRateLayer3Samples = 576;

// What may still begin a frame that the next payload confirms.
constexpr size_t kTailSize = kMaxMpegAudioFrameSize + kMpegAudioHeaderSize - 1;

// The row of kSampleRates.
constexpr size_t RateRow(uint8_t version)
{
    return version == kVersion1 ? 0 : version == kVersion2 ? 1 : 2;
}

constexpr size_t FrameSize(uint8_t version, uint8_t layer, uint32_t bitrateIndex, uint32_t rateIndex,
                           uint32_t padding)
{
    const bool mpeg1 = version == kVersion1;
    const size_t row = mpeg1 ? layer - 1u : (layer == 1 ? 3 : 4);
    const size_t bitrate = size_t{kBitrates[row][bitrateIndex - 1]} * 1000;
    const size_t rate = kSampleRates[RateRow(version)][rateIndex];
    if (layer == 1) {
        return (kLayer1Samples / 8 / kLayer1SlotSize * bitrate / rate + padding) * kLayer1SlotSize;
    }
    const size_t samples = layer == kLayer3 && !mpeg1 ? kLowRateLayer3Samples : kSamples;
    return samples / 8 * bitrate / rate + padding;
}

static_assert(FrameSize(kVersion1, 2, 14, 2, 1) == kMaxMpegAudioFrameSize);

// The layer of the first header that begins before `candidatesEnd` and is confirmed. `payloadEnd` is where
// the payload ends, counted from the first byte.
std::optional<uint8_t> FindConfirmedLayer(ByteSpan bytes, size_t candidatesEnd, size_t payloadEnd)
{
    const auto candidates = bytes.first(candidatesEnd);
    for (auto at = std::ranges::find(candidates, 0xFF); at != candidates.end();
         at = std::find(at + 1, candidates.end(), 0xFF)) {
        const auto offset = static_cast<size_t>(at - candidates.begin());
        const auto header = ReadMpegAudioHeader(bytes.subspan(offset));
        if (!header) {
            continue;
        }
        const size_t next = offset + header->frameSize;
        const auto following = ReadMpegAudioHeader(Slice(bytes, next));
        if (next == payloadEnd || (following && SameStream(*following, *header))) {
            return header->layer;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<MpegAudioHeader> ReadMpegAudioHeader(ByteSpan bytes)
{
    CByteReader reader(bytes);
    const uint32_t word = reader.U32BE();
    MpegAudioHeader header;
    header.version = static_cast<uint8_t>(Bits(word, 19, 2));
    header.layer = static_cast<uint8_t>(4 - Bits(word, 17, 2));  // the field counts down; 0 is reserved
    header.rateIndex = static_cast<uint8_t>(Bits(word, 10, 2));
    const uint32_t bitrateIndex = Bits(word, 12, 4);
    if (!reader.Ok() || Bits(word, 21, 11) != kSync || header.version == kReservedVersion ||
        header.layer > kLayer3 || (header.version == kVersion25 && header.layer != kLayer3) ||
        bitrateIndex == kFreeFormat || bitrateIndex == kForbiddenBitrate ||
        header.rateIndex == kReservedRate) {
        return std::nullopt;
    }
    header.frameSize =
        FrameSize(header.version, header.layer, bitrateIndex, header.rateIndex, Bits(word, 9, 1));
    header.samplesPerSec = static_cast<int32_t>(kSampleRates[RateRow(header.version)][header.rateIndex]);
    header.channels = Bits(word, 6, 2) == kMono ? 1 : 2;
    return header;
}

bool SameStream(const MpegAudioHeader& a, const MpegAudioHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.rateIndex == b.rateIndex;
}

int32_t CMpegAudioLabel::Label(int32_t codec, ByteSpan payload)
{
    if (codec != TZ_AUDIO_MP2) {
        return codec;
    }
    if (m_decided) {
        return *m_decided;
    }
    // The kept bytes are joined to as much of the payload as a frame they begin can reach into.
    std::optional<uint8_t> layer;
    if (const size_t kept = m_tail.size(); kept != 0) {
        const ByteSpan reach = Slice(payload, 0, kMaxMpegAudioFrameSize + kMpegAudioHeaderSize);
        m_tail.insert(m_tail.end(), reach.begin(), reach.end());
        layer = FindConfirmedLayer(m_tail, kept, kept + payload.size());
        m_tail.resize(kept);
    }
    if (!layer) {
        layer = FindConfirmedLayer(payload, payload.size(), payload.size());
    }
    if (layer) {
        m_decided = *layer == kLayer3 ? TZ_AUDIO_MP3 : TZ_AUDIO_MP2;
        m_tail = {};
        return *m_decided;
    }
    const size_t fromTail = kTailSize - std::min(payload.size(), kTailSize);
    m_tail.erase(m_tail.begin(), m_tail.end() - static_cast<ptrdiff_t>(std::min(m_tail.size(), fromTail)));
    const ByteSpan end = payload.last(kTailSize - fromTail);
    m_tail.insert(m_tail.end(), end.begin(), end.end());
    return codec;
}

}  // namespace Korvane::Tessaro
