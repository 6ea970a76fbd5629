// The works that the benchmark times, and what each is to reach.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frames.h"
#include "libav.h"
#include "ours.h"
#include "support/bytewriter.h"

namespace Korvane::Tessaro::Bench {

struct Target {
    enum Against { kLibav, kMemcpy, kOurTs, kMBPerSecond };
    Against against;
    double factor;  // the least rate, as a multiple of the other's, or in MB/s
    const char* text;
};

struct Work {
    const char* name;   // in the benchmarks' names
    const char* title;  // in the table
    int32_t streamType;
    std::string input;                   // the file in the input folder
    Test::Bytes (*write)() = nullptr;    // for the formats that FFmpeg does not write
    std::optional<Demuxing> libav = {};  // for the public formats
    bool indexPass = false;              // the library reads the file, libavformat the same bytes in memory
    Agreement agreement = {};
    bool encrypted = false;
    Target target = {Target::kOurTs, 1, "no slower than our transport stream"};
    // Why the frames may differ from the pictures written, for a format that cannot carry every payload.
    const char* mayDiffer = nullptr;
    bool detection = false;  // the handle names the format itself, and only that is timed
};

const std::vector<Work>& Works();

inline constexpr size_t kLargeBlock = 64 << 10;
inline constexpr size_t kPacketBlock = 1400;

// Registers the timed runs of every work, and of memcpy.
void RegisterThroughput();

// What the frame checks found wrong; empty when both sides agreed everywhere.
const std::vector<std::string>& Disagreements();

}  // namespace Korvane::Tessaro::Bench
