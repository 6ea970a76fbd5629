// AVI and WAV.
#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// With its pad byte.
Bytes RiffChunk(std::string_view id, std::span<const uint8_t> content);

// `id` is "RIFF" or "LIST".
Bytes RiffList(std::string_view id, std::string_view type, std::span<const uint8_t> chunks);

struct WaveFields {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint16_t blockSize = 4;
    uint16_t bits = 16;

    // At 11025 Hz.
    Bytes Write() const;
};

// 320 x 200 at 30000 / 1001 frames a second, whatever the pictures say, and an audio stream.
Bytes AviHeaderList(std::string_view codec, const WaveFields& audio = {}, bool openDml = false);

// Each picture and a frame of PCM; then the index, or the pictures spread over two segments with theirs.
Sample WriteAvi(const Clip& clip, std::string_view codec);
Sample WriteOpenDml(const Clip& clip, std::string_view codec);

// PCM, with other chunks around the two that matter.
Sample WriteWav(std::span<const uint8_t> samples);

}  // namespace Korvane::Tessaro::Test
