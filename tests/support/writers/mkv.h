#pragma once

#include <string>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// Element ids.
enum MkvId : uint32_t {
    kMkvEbmlHeader = 0x1A45DFA3,
    kMkvDocType = 0x4282,
    kMkvSegment = 0x18538067,
    kMkvSeekHead = 0x114D9B74,
    kMkvSeek = 0x4DBB,
    kMkvSeekId = 0x53AB,
    kMkvSeekPosition = 0x53AC,
    kMkvTracks = 0x1654AE6B,
    kMkvTrackEntry = 0xAE,
    kMkvTrackNumber = 0xD7,
    kMkvTrackType = 0x83,
    kMkvCodecId = 0x86,
    kMkvCodecPrivate = 0x63A2,
    kMkvVideo = 0xE0,
    kMkvPixelWidth = 0xB0,
    kMkvPixelHeight = 0xBA,
    kMkvAudio = 0xE1,
    kMkvSamplingFrequency = 0xB5,
    kMkvChannels = 0x9F,
    kMkvBitDepth = 0x6264,
    kMkvContentEncodings = 0x6D80,
    kMkvContentEncoding = 0x6240,
    kMkvContentEncodingScope = 0x5032,
    kMkvContentEncodingType = 0x5033,
    kMkvContentCompression = 0x5034,
    kMkvContentCompAlgo = 0x4254,
    kMkvContentCompSettings = 0x4255,
    kMkvContentEncryption = 0x5035,
    kMkvCluster = 0x1F43B675,
    kMkvTimecode = 0xE7,
    kMkvSimpleBlock = 0xA3,
    kMkvBlockGroup = 0xA0,
    kMkvBlock = 0xA1,
    kMkvBlockDuration = 0x9B,
    kMkvCues = 0x1C53BB6B,
    kMkvCuePoint = 0xBB,
    kMkvVoid = 0xEC,
};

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
