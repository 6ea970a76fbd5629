#pragma once

#include <optional>
#include <string>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

inline constexpr uint32_t kMp4CreationTime = 3'700'000'000;  // 2021-03-31 01:46:40 UTC

Bytes Mp4Box(std::string_view type, std::span<const uint8_t> content);

Bytes Mp4VideoEntry(std::string_view format, int32_t width, int32_t height, const Bytes& boxes = {});

// 8000 Hz, 16 bits, one channel.
Bytes Mp4AudioEntry(std::string_view format, const Bytes& boxes = {});

Bytes Mp4Esds(uint8_t objectType, const Bytes& decoderInfo);

// A table that is absent gets no box.
struct Mp4Track {
    using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

    std::string handler = "vide";
    Bytes entry = Mp4VideoEntry("s263", 176, 144);
    uint32_t timescale = 90000;
    Pairs times;  // count, duration
    std::optional<std::vector<uint32_t>> syncSamples;
    std::optional<Pairs> chunkRuns;  // first chunk, samples in each
    std::vector<uint32_t> sizes;
    uint32_t fixedSize = 0;  // in place of the sizes, for as many samples as have a time
    std::optional<std::vector<uint64_t>> chunkOffsets;
};

// `wide` gives it version-1 headers and 64-bit chunk offsets.
Bytes Mp4MovieBox(const std::vector<Mp4Track>& tracks, uint64_t seconds = 1, bool wide = false);

struct Mp4Options {
    bool mpeg4 = false;  // else H.264
    bool movieFirst = true;
    bool syncTable = true;
    bool wide = false;  // also a 64-bit size for the mdat box
};

// The first picture's headers move into the sample description. A frame of AAC follows each picture.
Sample WriteMp4(const Clip& clip, const Mp4Options& options = {});

}  // namespace Korvane::Tessaro::Test
