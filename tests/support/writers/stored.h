// A clip as containers with a codec record store it, and as it comes out of the library again.
#pragma once

#include "support/clips.h"

namespace Korvane::Tessaro::Test {

struct StoredClip {
    // The AVCDecoderConfigurationRecord of H.264, or the headers before the first VOP of MPEG-4.
    Bytes codecRecord;
    // H.264 without its parameter sets and with NAL units behind four-byte lengths; MPEG-4 without the
    // headers.
    std::vector<Bytes> samples;
    // The samples with start codes, and the headers before each key frame.
    Clip expected;
};

StoredClip StoreH264(const Clip& clip);
StoredClip StoreMpeg4(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
