// ASF files, laid out field by field.
#pragma once

#include <optional>

#include "support/writers/nesting.h"

namespace Korvane::Tessaro::Test {

inline constexpr uint8_t kAsfVideoStream = 1;
inline constexpr uint8_t kAsfAudioStream = 2;

struct AsfPayload {
    uint8_t stream = kAsfVideoStream;
    bool keyFrame = false;
    uint32_t object = 0;
    uint32_t offset = 0;  // into the object
    uint32_t time = 0;
    Bytes bytes;
    std::optional<uint32_t> objectSize;  // when it is not the size of the bytes
    uint8_t replicatedLength = 8;
};

struct AsfFields {
    uint32_t packetSize = 1000;
    std::string_view codec = "H264";
    int32_t width = 176;
    int32_t height = 144;
    Bytes codecPrivate;
    bool video = true;
    bool audio = true;  // G.711 mu-law, 8000 Hz, one channel
    Bytes audioFormat;  // a WAVEFORMATEX in place of that one
};

Bytes AsfHeaderObject(const AsfFields& fields);

// A packet of the payloads, with error correction data and a two-byte padding length, and more than one
// payload unless asked otherwise. Its media object numbers and offsets are four bytes, its replicated data
// length one.
Bytes AsfPacket(const std::vector<AsfPayload>& payloads, uint32_t packetSize, bool multiple = true);

// `count` in place of the number of packets when given.
Bytes AsfDataObject(const std::vector<Bytes>& packets, std::optional<uint64_t> count = std::nullopt);

// The header and the packets of the media objects.
Bytes WriteAsfObjects(const std::vector<AsfPayload>& objects, const AsfFields& fields);

// A frame of audio after each picture, 40 ms apart from 3000 ms on.
Sample WriteAsf(const Clip& clip, Nesting nesting = Nesting::kNone);

// Packets that hold the media objects in order, each a payload, split only when it does not fit a packet. A
// packet with room for one more payload holds several; a payload that fills a packet is its only one.
std::vector<Bytes> AsfPackets(const std::vector<AsfPayload>& objects, uint32_t packetSize);

}  // namespace Korvane::Tessaro::Test
