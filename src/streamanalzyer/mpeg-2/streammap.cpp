/*
 * Reads a program stream map and its entries, and gives audio a codec and a preset format.
 * ReadMapEntry moves the caller's reader on, so repeated calls walk the entries.
 */
#include "streamanalzyer/mpeg-2/streammap.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kDescriptorsLengthOffset = 8;

constexpr CodePair kAudioCodecs[] = {
    {kTypeMpeg1Audio, TZ_AUDIO_MP2}, {kTypeMpeg2Audio, TZ_AUDIO_MP2}, {kTypeAac, TZ_AUDIO_AAC},
    {kTypeG711A, TZ_AUDIO_G711A},    {kTypeG711U, TZ_AUDIO_G711U},    {kTypeG722, TZ_AUDIO_G722},
};

}  // namespace

std::optional<int32_t> AudioCodecOfStreamType(uint8_t streamType)
{
    return FindCode(kAudioCodecs, streamType);
}

void SetDefaultAudioFormat(TZ_FRAME_INFO& frame, int32_t encodeType)
{
    frame.frameType = TZ_FRAME_AUDIO;
    frame.encodeType = encodeType;
    frame.channels = 1;
    frame.bitsPerSample = 16;
    // An unknown codec also gets 16000. For AAC the transport stream replaces channels and rate
    // when it can read an ADTS header.
    frame.samplesPerSec = encodeType == TZ_AUDIO_G711A || encodeType == TZ_AUDIO_G711U ? 8000 : 16000;
}

std::optional<ProgramStreamMap> ReadProgramStreamMap(ByteSpan packet)
{
    CByteReader reader(packet);
    ProgramStreamMap map;
    // The inner read runs first, so the descriptors begin right behind their length, at byte 10.
    map.descriptors = reader.Bytes(reader.At(kDescriptorsLengthOffset).U16BE());
    map.entriesSize = reader.U16BE();
    map.rest = reader.Rest();
    return reader.Ok() ? std::optional(map) : std::nullopt;
}

std::optional<MapEntry> ReadMapEntry(CByteReader& entries)
{
    MapEntry entry;
    entry.streamType = entries.U8();
    entry.streamId = entries.U8();
    entry.descriptors = entries.Bytes(entries.U16BE());
    return entries.Ok() ? std::optional(entry) : std::nullopt;
}

}  // namespace Korvane::Tessaro
