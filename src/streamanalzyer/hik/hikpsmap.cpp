#include "streamanalzyer/hik/hikpsmap.h"

#include "base/bitreader.h"
#include "base/bytereader.h"
#include "base/codetable.h"
#include "base/frameinfo.h"
#include "streamanalzyer/mpeg-2/pes.h"

namespace Korvane::Tessaro {
namespace {

enum DescriptorTag : uint8_t { kTimeTag = 0x40, kVideoTag = 0x42, kAudioTag = 0x43, kClipTag = 0x44 };

constexpr CodePair kVideoCodecs[] = {
    {0x02, TZ_VIDEO_MPEG2}, {0x10, TZ_VIDEO_MPEG4}, {0x1B, TZ_VIDEO_H264}, {0xB0, TZ_VIDEO_HIK_PRIVATE}};
constexpr CodePair kAudioCodecs[] = {{0x03, TZ_AUDIO_MP2},   {0x04, TZ_AUDIO_MP2},    {0x0F, TZ_AUDIO_AAC},
                                     {0x90, TZ_AUDIO_G711A}, {0x91, TZ_AUDIO_G711U},  {0x92, TZ_AUDIO_G722},
                                     {0x93, TZ_AUDIO_G723},  {0x99, TZ_AUDIO_WAVE_68}};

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

bool ReadDescriptors(CByteReader loop, HikPsMap& map)
{
    while (!loop.AtEnd()) {
        const uint8_t tag = loop.U8();
        ReadDescriptor(tag, loop.Bytes(loop.U8()), map);
    }
    return loop.Ok();
}

}  // namespace

// ISO/IEC 13818-1, 2.5.4. The entries reach up to the CRC, whatever length is stated for them.
std::optional<HikPsMap> ReadHikPsMap(ByteSpan unit, HikPsMap known)
{
    CByteReader reader(unit);
    reader.Skip(kPacketPrefixSize + 2);
    bool good = ReadDescriptors(reader.Sub(reader.U16BE()), known);
    const size_t statedLength = reader.U16BE();
    good = good && reader.Ok() && statedLength <= reader.Remaining();
    while (good && reader.Remaining() > kCrcSize) {
        const uint8_t streamType = reader.U8();
        known.videoCodec = MapCode(kVideoCodecs, streamType, known.videoCodec);
        known.audioCodec = MapCode(kAudioCodecs, streamType, known.audioCodec);
        good = ReadDescriptors(reader.Sub(reader.Skip(1).U16BE()), known);
    }
    return good ? std::optional(known) : std::nullopt;
}

}  // namespace Korvane::Tessaro
