// The older KV formats. Their audio frames are those of Mpeg4AudioFrame.
#pragma once

#include "support/writers/kvav.h"

namespace Korvane::Tessaro::Test {

Bytes KvptFrame(const Bytes& payload);

struct NewFrame {
    int mode = 4;  // 4, 192 or 193
    bool isH264 = true;
    uint8_t mediaFlag = 0;
    uint8_t rateAndDeinterlace = 25;
    uint32_t packedDate = kPackedDate;

    // Sizes up to 2040 in steps of 8, and less than 16 MiB.
    Bytes Write(const Picture& picture) const;
};

Bytes NewAuxFrame(uint8_t kind, size_t headerSize, const Bytes& payload);

// The stream in chunks for 176 x 144, numbered from `firstNumber`; the last one is filled up.
std::vector<Bytes> HbChunks(const Bytes& stream, uint32_t firstNumber, uint8_t frameRate = 25);

// Each begins with a run of audio, and ends with a code that lets the last frame out. KVPT and HB take
// MPEG-4.
Sample WriteKvpt(const Clip& clip);
Sample WriteNew(const Clip& clip, const NewFrame& header);
Sample WriteHb(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
