#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

Bytes FlvFileHeader();

// Tags, each with its PreviousTagSize.
Bytes FlvAudioTag(std::span<const uint8_t> data, uint32_t timeStamp = 0);
Bytes FlvVideoTag(std::span<const uint8_t> data, uint32_t timeStamp = 0);
Bytes FlvAvcHeaderTag(std::span<const uint8_t> sps, std::span<const uint8_t> pps);
Bytes FlvAvcTag(bool isKeyFrame, const std::vector<Bytes>& units, uint32_t timeStamp = 0);

// H.264 with a sequence header before every key frame, as live streams have it, and AAC.
Sample WriteFlv(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
