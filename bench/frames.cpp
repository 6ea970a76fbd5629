/*
 * Reduces a video frame to its size, the size of its NAL units and a key flag, and checks two
 * lists of such records against each other. MakeVideoFrame fills the records; Compare reads them
 * under the rules of an Agreement and returns text, so that an empty string means agreement. How
 * far sizes may differ is decided in one lambda, which may look at the next frame or at the gain
 * of the first key frame.
 */
#include "frames.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace Korvane::Tessaro::Bench {
namespace {

// Leaves out the start codes, the zeros before them and the zeros at the end: ITU-T H.264, B.1. Emulation
// prevention keeps 00 00 01 out of the units themselves.
uint32_t NalBytes(std::span<const uint8_t> bytes)
{
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0) {
        --end;
    }
    // A worked case: 00 00 00 01 65 88 00 has one zero at the end and a start code of four bytes,
    // so the framing is 5 and 2 is returned.
    size_t framing = bytes.size() - end;
    size_t zeros = 0;
    for (size_t n = 0; n < end; ++n) {
        if (bytes[n] == 0) {
            ++zeros;
            continue;
        }
        if (bytes[n] == 1 && zeros >= 2) {
            framing += zeros + 1;
        }
        zeros = 0;
    }
    return static_cast<uint32_t>(bytes.size() - framing);
}

}  // namespace

VideoFrame MakeVideoFrame(std::span<const uint8_t> bytes, bool key)
{
    return {static_cast<uint32_t>(bytes.size()), NalBytes(bytes), key};
}

std::string Compare(const VideoFrames& ours, const VideoFrames& theirs, const Agreement& agreement)
{
    std::ostringstream difference;
    // The first test also guards the unsigned subtraction, which would wrap if ours were longer.
    if (ours.size() > theirs.size() || theirs.size() - ours.size() > agreement.heldBack) {
        difference << ours.size() << " video frames against " << theirs.size() << "; ";
    }
    const size_t common = std::min(ours.size(), theirs.size());
    const auto bytes = [&](const VideoFrames& frames, size_t n) {
        return agreement.sizes == Agreement::kWhole ? frames[n].size : frames[n].nalBytes;
    };
    // Frame n, or n and the key frame after it when the units before a key picture may end the frame before.
    std::optional<int64_t> keyGain;
    const auto sameSize = [&](size_t n) {
        if (agreement.sizes == Agreement::kKeyFramesGainParameterSets && theirs[n].key) {
            const int64_t gain = int64_t{bytes(ours, n)} - int64_t{bytes(theirs, n)};
            // The first key frame sets the gain and later ones must repeat it: after 100 against
            // 80, a key frame of 95 against 80 differs.
            keyGain = keyGain.value_or(gain);
            return gain == *keyGain && gain >= 0;
        }
        if (agreement.sizes != Agreement::kUnitsBeforeKeyMove) {
            return bytes(ours, n) == bytes(theirs, n);
        }
        if (theirs[n].key && n > 0) {
            return true;  // checked with the frame before
        }
        // Only the sum of a pair must match: 100 and 60 agree with 90 and 70.
        const bool pair = n + 1 < common && theirs[n + 1].key;
        return bytes(ours, n) + (pair ? bytes(ours, n + 1) : 0) ==
               bytes(theirs, n) + (pair ? bytes(theirs, n + 1) : 0);
    };
    size_t differing = 0;
    for (size_t n = 0; n < common; ++n) {
        if (ours[n].key == theirs[n].key && sameSize(n)) {
            continue;
        }
        if (differing++ == 0) {
            const auto describe = [&](const VideoFrames& frames) {
                std::ostringstream text;
                text << (frames[n].key ? "a key frame" : "not a key frame") << " of " << frames[n].size
                     << " bytes, " << frames[n].nalBytes << " in NAL units";
                return text.str();
            };
            difference << "frame " << n << " is " << describe(ours) << ", against " << describe(theirs);
        }
    }
    if (differing > 0) {
        difference << "; " << differing << " frames differ";
    }
    return difference.str();
}

}  // namespace Korvane::Tessaro::Bench
