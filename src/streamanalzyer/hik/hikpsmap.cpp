#include "streamanalzyer/hik/hikpsmap.h"

#include "base/bitreader.h"
#include "base/codetable.h"
#include "streamanalzyer/mpeg-2/pes.h"
#include "streamanalzyer/mpeg-2/streammap.h"

namespace Korvane::Tessaro {
namespace {

enum DescriptorTag : uint8_t { kTimeTag = 0x40, kVideoTag = 0x42, kAudioTag = 0x43, kClipTag = 0x44 };

constexpr CodePair kVideoCodecs[] = {{kTypeMpeg2Video, TZ_VIDEO_MPEG2},
                                     {kTypeMpeg4Video, TZ_VIDEO_MPEG4},
                                     {kTypeH264, TZ_VIDEO_H264},
                                     {kTypeHikVideo, TZ_VIDEO_HIK_PRIVATE}};
constexpr CodePair kOwnAudioCodecs[] = {{0x93, TZ_AUDIO_G723}, {0x99, TZ_AUDIO_WAVE_68}};

constexpr size_t kCrcSize = 4;
constexpr int32_t kBaseYear = 2000;
constexpr uint32_t kMaxFramePeriod = 16 * kPtsTicksPerSecond;

// The next `count` bits, after `skipped` ones.
int32_t Field(CBitReader& bits, unsigned count, unsigned skipped = 0)
{
    bits.SkipBits(skipped);
    return static_cast<int32_t>(bits.ReadBits(count));
}

void ReadTime(CBitReader& bits, HikPsMap& map)
{
    map.clock.year = kBaseYear + Field(bits, 8, 32);
    map.clock.month = Field(bits, 4);
    map.clock.day = Field(bits, 5);
    map.clock.hour = Field(bits, 5);
    map.clock.minute = Field(bits, 6);
    map.clock.second = Field(bits, 6);
    map.clock.millisecond = Field(bits, 10, 1);
}

void ReadVideo(CBitReader& bits, HikPsMap& map)
{
    map.width = map.codedWidth = Field(bits, 16, 32);
    map.height = map.codedHeight = Field(bits, 16);
    map.interlaced = bits.ReadBit();
    map.bFrameCount = static_cast<uint8_t>(Field(bits, 2));
    const auto period = static_cast<uint32_t>(Field(bits, 23, 21));
    const bool plausible = period != 0 && period <= kMaxFramePeriod;
    map.frameRate = plausible ? static_cast<int32_t>(kPtsTicksPerSecond / period) : kDefaultFrameRate;
}

void ReadAudio(CBitReader& bits, HikPsMap& map)
{
    map.sampleRate = Field(bits, 22, 24);
    map.bitRate = Field(bits, 22, 2);
}

void ReadClip(CBitReader& bits, HikPsMap& map)
{
    const auto within = [](int32_t size, int32_t coded) { return size == 0 || size > coded ? coded : size; };
    map.width = within(Field(bits, 16, 32), map.codedWidth);
    map.height = within(Field(bits, 16), map.codedHeight);
}

// A descriptor that is too short for its fields changes nothing.
void ReadDescriptor(uint8_t tag, ByteSpan bytes, HikPsMap& map)
{
    CBitReader bits(bytes);
    HikPsMap changed = map;
    switch (tag) {
        case kTimeTag: ReadTime(bits, changed); break;
        case kVideoTag: ReadVideo(bits, changed); break;
        case kAudioTag: ReadAudio(bits, changed); break;
        case kClipTag: ReadClip(bits, changed); break;
        default: break;
    }
    if (bits.Ok()) {
        map = changed;
    }
}

bool ReadDescriptors(ByteSpan descriptors, HikPsMap& map)
{
    CByteReader loop(descriptors);
    while (!loop.AtEnd()) {
        const uint8_t tag = loop.U8();
        ReadDescriptor(tag, loop.Bytes(loop.U8()), map);
    }
    return loop.Ok();
}

}  // namespace

// The entries reach up to the CRC, whatever length is stated for them.
std::optional<HikPsMap> ReadHikPsMap(ByteSpan unit, HikPsMap known)
{
    const auto map = ReadProgramStreamMap(unit);
    if (!map || map->entriesSize > map->rest.size() || !ReadDescriptors(map->descriptors, known)) {
        return std::nullopt;
    }
    for (CByteReader entries(map->rest); entries.Remaining() > kCrcSize;) {
        const auto entry = ReadMapEntry(entries);
        if (!entry || !ReadDescriptors(entry->descriptors, known)) {
            return std::nullopt;
        }
        const uint8_t type = entry->streamType;
        known.videoCodec = MapCode(kVideoCodecs, type, known.videoCodec);
        known.audioCodec =
            AudioCodecOfStreamType(type).value_or(MapCode(kOwnAudioCodecs, type, known.audioCodec));
    }
    return known;
}

}  // namespace Korvane::Tessaro
