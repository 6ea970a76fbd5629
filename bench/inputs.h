// The inputs of the benchmark: about a minute of 1080p video at 8 Mbit/s. FFmpeg writes the public formats
// into a folder before the run (see scripts/bench); the formats that only our test writers know are written
// from the same pictures and kept in the same folder.
#pragma once

#include <string>

#include "support/clips.h"

namespace Korvane::Tessaro::Bench {

using Test::Bytes;
using Test::Clip;

// Where the inputs are; set once, before the first use.
void SetInputFolder(std::string folder);
std::string InputPath(const std::string& name);

// The file of that name in the folder; made by `make` and kept there when it is missing.
Bytes LoadInput(const std::string& name, Bytes (*make)() = nullptr);

// The pictures of the raw H.264 input, as the demuxer cuts them.
const Clip& Pictures();

}  // namespace Korvane::Tessaro::Bench
