#pragma once

#include <string>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// An element with the shortest size field that holds its size.
Bytes MkvElement(uint32_t id, std::span<const uint8_t> data);
Bytes MkvUnsigned(uint32_t id, uint64_t value);

struct MkvTrack {
    uint8_t number = 1;
    std::string codecId = "V_MPEG4/ISO/AVC";
    Bytes codecPrivate;
    Bytes settings;  // a Video or Audio element, or more children of the entry
};

Bytes MkvTracks(const std::vector<MkvTrack>& tracks);

enum MkvLacing : uint8_t { kMkvNoLacing = 0, kMkvXiph = 2, kMkvFixed = 4, kMkvEbml = 6 };

// The data of a SimpleBlock or Block.
Bytes MkvBlockData(uint8_t track, const std::vector<Bytes>& frames, MkvLacing lacing = kMkvNoLacing);

// The EBML header and a Segment of these children.
Bytes MkvFile(const std::vector<Bytes>& children);

// H.264 in track 1 and AAC in track 2, five pictures to a Cluster, two AAC frames laced in each block after a
// picture: by Xiph, EBML and fixed lacing in turn. One picture lies in a BlockGroup.
Sample WriteMkv(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
