// The chunks in front of RealMedia's packets, big-endian. Each begins with its id, a u32 size that counts the
// whole chunk, and a u16 version. An "MDPR" chunk describes a stream:
//
//     10 u16 stream, seven u32, name and MIME type behind a length byte each, the codec's header behind a u32
//
//     RealVideo header   8 codec   12 s16 width   14 s16 height   22 s16 frames a second
//     RealAudio header   0 ".ra" FD   4 u16 version, on which the places of the other fields depend
#pragma once

#include <vector>

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

namespace Rm {

enum ChunkId : uint32_t {
    kFile = FourCC(".RMF"),
    kProperties = FourCC("PROP"),
    kStream = FourCC("MDPR"),
    kContent = FourCC("CONT"),
    kData = FourCC("DATA"),
    kIndex = FourCC("INDX"),
};

inline constexpr size_t kChunkHeaderSize = 10;

constexpr bool IsChunkId(uint32_t word)
{
    return word == kFile || word == kProperties || word == kStream || word == kContent || word == kData ||
           word == kIndex;
}

}  // namespace Rm

struct RmVideoStream {
    int32_t codec = TZ_ENCODE_NONE;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
};

struct RmAudioStream {
    int32_t codec = TZ_ENCODE_NONE;
    int32_t samplesPerSec = 0;
    int32_t bitsPerSample = 0;
    int32_t channels = 0;
    std::vector<uint8_t> codecData;
};

struct RmStreams {
    // An "MDPR" chunk from its id on. It replaces the description of its kind.
    void Read(ByteSpan chunk);

    RmVideoStream video;
    RmAudioStream audio;
};

}  // namespace Korvane::Tessaro
