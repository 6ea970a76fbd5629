// What each side of a comparison reports of a stream's video, and the check that both report the same.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Korvane::Tessaro::Bench {

struct VideoFrame {
    uint32_t size = 0;
    uint32_t nalBytes = 0;  // the bytes of the NAL units, when the frame holds them behind start codes
    bool key = false;
};

VideoFrame MakeVideoFrame(std::span<const uint8_t> bytes, bool key);

using VideoFrames = std::vector<VideoFrame>;

// What may differ between two lists of the same stream.
struct Agreement {
    enum Sizes {
        kWhole,     // the sizes match
        kNalUnits,  // the NAL units match: start codes may be three bytes or four, and zeros may trail
        kUnitsBeforeKeyMove,  // as kNalUnits, but the units before a key picture may end the frame before
        kKeyFramesGainParameterSets,  // as kNalUnits, but each key frame may gain the same parameter sets
    };
    size_t heldBack = 0;  // frames that `ours` may lack at the end, which the format holds back
    Sizes sizes = kWhole;
};

// Empty when `ours` is `theirs` but for at most `heldBack` frames missing at its end; else what differs.
std::string Compare(const VideoFrames& ours, const VideoFrames& theirs, const Agreement& agreement);

}  // namespace Korvane::Tessaro::Bench
