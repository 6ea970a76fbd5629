// libavformat as a black box: the same bytes, read through memory in the same blocks.
#pragma once

#include <span>

#include "frames.h"

namespace Korvane::Tessaro::Bench {

struct Demuxing {
    const char* format;  // libavformat's short name of the demuxer
    bool toAnnexB;       // pass the video through the filter that gives start codes
    bool sound = false;  // the packets counted are those of the first sound stream, not of the video
};

// Reads every packet with av_read_frame; `frames`, when given, receives those of the first video (or sound)
// stream. Returns the number of its packets, or throws when libavformat fails.
size_t Demux(std::span<const uint8_t> bytes, size_t blockSize, const Demuxing& demuxing,
             VideoFrames* frames = nullptr);

// The access units of a raw H.264 stream as the demuxer cuts them, and in `keys` their key-frame flags.
std::vector<std::vector<uint8_t>> CutRawH264(std::span<const uint8_t> bytes, std::vector<bool>& keys);

}  // namespace Korvane::Tessaro::Bench
