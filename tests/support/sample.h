#pragma once

#include "support/clips.h"

namespace Korvane::Tessaro::Test {

// A well-formed stream or file and what the library must make of it: the whole frames that have a body, in
// order. Frames that a format holds back at the end are left out.
struct Sample {
    Bytes bytes;

    // An entry without bytes accepts any body: those of a real container are for a decoder to judge.
    Clip video;
    std::vector<Bytes> audio;
};

}  // namespace Korvane::Tessaro::Test
