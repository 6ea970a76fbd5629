// What a systems stream says about the streams in it. The program stream map (ISO/IEC 13818-1, 2.5.4),
// big-endian:
//
//     0  00 00 01 BC, u16 length of the rest, two bytes of version
//     8  u16 length of the program's descriptors, and those
//     .  u16 length of the entries; each: stream type, stream id, u16 length of its descriptors, and those
//     .  CRC
#pragma once

#include <optional>

#include "base/bytereader.h"
#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// The values from 0x80 on are private; these are the ones that surveillance equipment agrees on.
enum MpegStreamType : uint8_t {
    kTypeMpeg1Video = 0x01,
    kTypeMpeg2Video = 0x02,
    kTypeMpeg1Audio = 0x03,
    kTypeMpeg2Audio = 0x04,
    kTypeAac = 0x0F,
    kTypeMpeg4Video = 0x10,
    kTypeH264 = 0x1B,
    kTypeH265 = 0x24,
    kFirstPrivateType = 0x80,
    kTypeSvac = 0x80,
    kTypeG711A = 0x90,
    kTypeG711U = 0x91,
    kTypeG722 = 0x92,
    kTypeHikVideo = 0xB0,
    kTypeJpeg = 0xB1,
};

// The TZ_AUDIO_CODEC of one of the audio types above.
std::optional<int32_t> AudioCodecOfStreamType(uint8_t streamType);

// The encode type of audio whose codec the stream has not told.
inline constexpr int32_t kUnknownAudioCodec = -1;

// A map names the codec and nothing else, so these streams report a fixed format for each.
void SetDefaultAudioFormat(TZ_FRAME_INFO& frame, int32_t encodeType);

struct ProgramStreamMap {
    ByteSpan descriptors;
    size_t entriesSize = 0;  // as declared
    ByteSpan rest;           // from the first entry to the end of the map

    ByteSpan Entries() const { return Slice(rest, 0, entriesSize); }
};

struct MapEntry {
    uint8_t streamType = 0;
    uint8_t streamId = 0;
    ByteSpan descriptors;
};

// `packet` is the map from its start code on. Nothing when it ends before the entries begin.
std::optional<ProgramStreamMap> ReadProgramStreamMap(ByteSpan packet);

// Nothing when no whole entry is left.
std::optional<MapEntry> ReadMapEntry(CByteReader& entries);

}  // namespace Korvane::Tessaro
