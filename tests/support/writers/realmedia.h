#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

Bytes RmChunk(std::string_view id, std::span<const uint8_t> content, uint16_t version = 0);

// A RealAudio header of version 5: AAC at 22050 Hz, 16 bits, two channels, with the codec data 13 90.
Bytes RmAacHeader();

// All in front of the first packet, for RealVideo 4 at 15 frames a second.
Bytes RmHeaders(int32_t width, int32_t height, std::span<const uint8_t> audioHeader = RmAacHeader());

Bytes RmPacket(uint16_t stream, std::span<const uint8_t> payload, uint32_t timeStamp = 0, bool isKey = false);

// The packets of one picture, in pieces of at most `pieceSize` bytes.
Bytes RmVideoPackets(const Picture& picture, uint32_t timeStamp, size_t pieceSize = 60000);

// Each picture and a frame of audio, then an index. The parser does not look into pictures, so any I and P
// pictures will do.
Sample WriteRealMedia(const Clip& clip, size_t pieceSize = 60000);

}  // namespace Korvane::Tessaro::Test
