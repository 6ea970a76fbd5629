// Plover tells the type, size and rate of an H.265 picture from its headers.
#pragma once

#include <cstdint>

namespace Korvane::Tessaro {

// One frame: NAL units with their start codes.
struct H265_ANALYSIS_INPUT {
    uint32_t length;
    const uint8_t* data;
};

// The slice_type of ITU-T H.265.
enum PloverPictureType : int32_t { kPloverNone = -1, kPloverB = 0, kPloverP = 1, kPloverI = 2 };

// Zeroed by the caller; a size or rate that the stream has not given stays 0.
struct H265_ANALYSIS_OUTPUT {
    int32_t width;  // as displayed
    int32_t height;
    int32_t pictureType;  // a PloverPictureType, by the first slice
    int32_t frameRate;
};

// Holds the parameter sets seen so far, for the pictures that come without them.
class CPlover;

CPlover* PloverOpen();

// 0, or negative when the data holds no readable slice; its parameter sets are kept either way. Reads up to
// the first slice header: sets that stand behind the picture are given in a call of their own.
int PloverOneFrame(CPlover* handle, const H265_ANALYSIS_INPUT* input, H265_ANALYSIS_OUTPUT* output);

void PloverClose(CPlover* handle);

}  // namespace Korvane::Tessaro
