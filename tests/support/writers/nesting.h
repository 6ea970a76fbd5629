// Frames of one format that another container holds.
#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

enum class Nesting { kNone, kHikPs, kHikPrivate, kKvav, kLiyuan };

// The frame that holds the picture, which is left with the body that is to come back. `number` counts the
// pictures from 0, at 40 ms each.
Bytes NestPicture(Picture& picture, uint32_t number, Nesting nesting);

}  // namespace Korvane::Tessaro::Test
