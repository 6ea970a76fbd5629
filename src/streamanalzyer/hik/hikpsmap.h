// The private descriptors in the map of a Hik program stream. After tag and length, in bits:
//
//     0x40 time   32 -, 8 year - 2000, 4 month, 5 day, 5 hour, 6 minute, 6 second, 1 -, 10 millisecond
//     0x42 video  32 -, 16 width, 16 height, 1 interlaced, 2 B frames, 21 -, 23 frame period at 90 kHz
//     0x43 audio  24 -, 22 sample rate, 2 -, 22 bit rate
//     0x44 clip   32 -, 16 width, 16 height
#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/datetime.h"

namespace Korvane::Tessaro {

// What the maps so far have said. A map changes only what it mentions.
struct HikPsMap {
    int32_t videoCodec = 0;
    int32_t audioCodec = 0;
    DATE_TIME_INFO clock;

    int32_t codedWidth = 0;
    int32_t codedHeight = 0;
    int32_t width = 0;  // as clipped
    int32_t height = 0;
    int32_t frameRate = 0;
    bool interlaced = false;
    uint8_t bFrameCount = 0;  // behind each P frame

    int32_t sampleRate = 0;
    int32_t bitRate = 0;
};

// `known` as the whole unit changes it; nothing when the unit is malformed.
std::optional<HikPsMap> ReadHikPsMap(ByteSpan unit, HikPsMap known);

}  // namespace Korvane::Tessaro
