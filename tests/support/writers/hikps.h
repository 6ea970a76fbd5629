#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

inline constexpr uint8_t kHikPsH264 = 0x1B;
inline constexpr uint8_t kHikPsMpeg4 = 0x10;

// 16000 Hz, 16 bits, two channels.
Bytes HikMediaHeader();

Bytes HikPsPack();

// States the time 2024-02-29 23:59:59.300, and G.711 at 8000 Hz and 64 kbit/s.
struct HikPsMapFields {
    uint8_t videoType = kHikPsH264;
    int32_t width = 176;
    int32_t height = 144;
    bool interlaced = false;
    uint8_t bFrames = 0;
    uint32_t period = 3600;
    Bytes moreVideoDescriptors;

    Bytes Write() const;
};

struct HikPsPacket {
    static constexpr uint8_t kVideo = 0xE0;
    static constexpr uint8_t kAudio = 0xC0;
    static constexpr uint8_t kPrivate = 0xBD;

    uint8_t streamId = kVideo;
    uint64_t pts = 0;
    bool priority = true;
    bool starts = true;
    bool ends = true;

    // As many packets as the payload needs.
    Bytes Write(std::span<const uint8_t> payload, size_t maxPayload = 65000) const;
};

// A pack with the picture, behind a map when it is an I picture.
Bytes HikPsPicture(const Picture& picture, uint64_t pts, uint8_t videoType = kHikPsH264);

// Each picture, followed by a frame of G.711. H.264 gets a media header; the rest is known by its map.
Sample WriteHikPs(const Clip& clip, uint8_t videoType = kHikPsH264);

}  // namespace Korvane::Tessaro::Test
