// Video from real encoders, cut into pictures by ffprobe: what the writers wrap and the tests expect back.
#pragma once

#include <string_view>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {

struct Picture {
    Bytes bytes;
    int32_t subType = 0;  // TZ_SUBTYPE_I, _P or _B
    int32_t width = 0;
    int32_t height = 0;
};

// Pictures in stream order.
using Clip = std::vector<Picture>;

// The pictures that the listing NAME.pictures names in the fixture NAME. Their bytes are what the file holds
// at the listed place, so they mean something only for a raw stream.
Clip LoadClip(std::string_view name);

// 176 x 144, 25 pictures a second, I and P only; every I picture begins with its parameter sets.
Clip H264Clip();
Clip Mpeg4Clip();

// The pictures one after another, as a raw stream.
Bytes JoinPictures(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
