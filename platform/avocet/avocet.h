// Avocet tells the type, size, rate and structure of an H.264 picture from its headers.
#pragma once

#include <cstdint>

namespace Korvane::Tessaro {

// One frame: NAL units with their start codes.
struct H264_ANALYSIS_INPUT {
    const uint8_t* data;
    uint32_t length;
    uint32_t reserved;
};

// Zeroed by the caller; a fact that the stream has not given stays 0.
struct H264_ANALYSIS_OUTPUT {
    int32_t width;  // as displayed
    int32_t height;
    int32_t pictureType;  // TZ_SUBTYPE_I, _P or _B, by the first slice
    int32_t reserved1;
    int32_t frameRate;
    int32_t reserved2;
    int32_t pictureStructure;  // TZ_PICTURE_STRUCTURE; two fields make a frame
    int32_t reserved3[6];
};

// Holds the parameter sets seen so far, for the pictures that come without them.
class CAvocet;

CAvocet* Avocet_Open();

// 0, or negative when the data holds no readable slice; its parameter sets are kept either way. Reads up to
// the first slice header, and behind a field up to the next picture's.
int Avocet_Start(CAvocet* handle, const H264_ANALYSIS_INPUT* input, H264_ANALYSIS_OUTPUT* output);

void Avocet_Close(CAvocet* handle);

}  // namespace Korvane::Tessaro
