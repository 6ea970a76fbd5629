// MPEG-2 systems streams: program streams, KVPS, VOB and transport streams.
#pragma once

#include <optional>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

inline constexpr uint8_t kVideoId = 0xE0;
inline constexpr uint8_t kAudioId = 0xC0;
inline constexpr uint8_t kMpeg1Type = 0x01;
inline constexpr uint8_t kMpeg2Type = 0x02;
inline constexpr uint8_t kMpegAudioType = 0x03;
inline constexpr uint8_t kAacType = 0x0F;
inline constexpr uint8_t kMpeg4Type = 0x10;
inline constexpr uint8_t kH264Type = 0x1B;
inline constexpr uint8_t kSvacType = 0x80;
inline constexpr uint8_t kG711AType = 0x90;

using Pts = std::optional<uint64_t>;

// A start code, a length and the contents.
Bytes SystemPacket(uint8_t id, std::span<const uint8_t> contents);

// The length field is 0 when the payload is too long for it.
Bytes Pes(uint8_t id, std::span<const uint8_t> payload, Pts pts = {}, size_t stuffing = 0);

// A pack header and the packets.
Bytes Pack(std::initializer_list<Bytes> packets);

struct MapStream {
    uint8_t type = 0;
    uint16_t id = 0;  // the stream id, or the PID
    Bytes descriptors;
};

Bytes StreamMap(const std::vector<MapStream>& streams);

// The map entries of KVPS.
MapStream KvpsVideo(uint16_t codec, int32_t width, int32_t height, uint32_t date, uint16_t numerator = 25,
                    uint16_t denominator = 1);
MapStream KvpsAudio(uint16_t encodeType, uint32_t sampleRate, uint32_t date);

// The unit in packets of the PID, the last filled up with an adaptation field. The first carries at most
// `firstSize` bytes of it.
Bytes TsPackets(uint16_t pid, std::span<const uint8_t> unit, bool unitStart = true, size_t firstSize = 184);

// An association section for the programs whose maps have the PIDs 0x1000 and 0x1001, and one of these maps.
Bytes TsTables(const std::vector<MapStream>& streams, uint16_t program = 0);

// A packet that only lets the one before it through.
Bytes TsNullPacket();

// Each picture is followed by a frame of audio with start codes in it. A picture's payload is split into
// packets of `pesSize` bytes.
Sample WritePs(const Clip& clip, uint8_t videoType = kH264Type, size_t pesSize = 65000);
Sample WriteKvps(const Clip& clip, size_t pesSize = 65000);
Sample WriteTs(const Clip& clip, uint8_t videoType = kH264Type);

// MPEG-2 video that runs on through packs of `packSize` bytes.
Sample WriteVob(const Clip& clip, size_t packSize = 2048);

// A fixture that FFmpeg muxed, with all but its last picture and so many frames of audio.
Sample LoadMuxed(std::string_view name, size_t audioCount);

}  // namespace Korvane::Tessaro::Test
