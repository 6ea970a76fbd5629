// The header list of an AVI file:
//
//     LIST "hdrl"  avih (56 bytes), then for each stream:  LIST "strl"  strh, strf, [indx]
//
//     strh   0 "vids" or "auds"   4 codec   20 u32 scale   24 u32 rate
//     strf   of video: 4 s32 width, 8 s32 height; of audio: a WAVEFORMAT
#pragma once

#include "base/frameinfo.h"
#include "streamanalzyer/audioformat.h"

namespace Korvane::Tessaro {

struct AviVideoStream {
    int32_t codec = TZ_ENCODE_NONE;
    int32_t frameRate = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Audio of a file without an audio stream header is taken for 16-bit PCM, 8000 Hz, mono.
constexpr WaveFormat kUndescribedAudio = [] {
    WaveFormat format;
    format.tag = kWavePcm;
    format.channels = 1;
    format.samplesPerSec = 8000;
    format.bitsPerSample = 16;
    return format;
}();

// Of several streams of a kind, the last is described.
struct AviHeader {
    AviVideoStream video;
    WaveFormat audio = kUndescribedAudio;
    bool isOpenDml = false;  // further RIFF segments may follow the "idx1" index
    bool hasStreams = false;
    size_t length = 0;  // from the list's id to the end of the last stream list
};

// `list` is given from its id on.
AviHeader ReadAviHeader(ByteSpan list);

}  // namespace Korvane::Tessaro
