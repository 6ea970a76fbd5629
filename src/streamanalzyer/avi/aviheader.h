// The header list of an AVI file:
//
//     LIST "hdrl"  avih (56 bytes), then for each stream:  LIST "strl"  strh, strf, [indx]
//
//     strh   0 "vids" or "auds"   4 codec   20 u32 scale   24 u32 rate   44 u32 sample size
//     strf   of video: 4 s32 width, 8 s32 height; of audio: a WAVEFORMAT
#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

struct AviVideoStream {
    int32_t codec = TZ_ENCODE_NONE;
    int32_t frameRate = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The defaults stand for audio of an unknown codec.
struct AviAudioStream {
    int32_t codec = TZ_AUDIO_PCM16;
    int32_t samplesPerSec = 8000;
    int32_t channels = 1;
    int32_t bitsPerSample = 16;
};

// Of several streams of a kind, the last is described.
struct AviHeader {
    AviVideoStream video;
    AviAudioStream audio;
    bool isOpenDml = false;  // further RIFF segments may follow the "idx1" index
    bool hasStreams = false;
    size_t length = 0;  // from the list's id to the end of the last stream list
};

// `list` is given from its id on.
AviHeader ReadAviHeader(ByteSpan list);

}  // namespace Korvane::Tessaro
