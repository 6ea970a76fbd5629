// FFmpeg as the judge of whether frames are what the encoder wrote.
#pragma once

#include <string>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {

// False in builds for other systems, where the tests that decode are skipped.
bool CanDecode();

// Why they are: the decoder is a program of the build machine, driven with its paths and its shell.
inline constexpr const char* kCannotDecode = "FFmpeg runs on the build machine, not on the system under test";

// A hash for each picture that FFmpeg decodes from the bytes, in display order. `format` names its demuxer
// ("h264") and may go on with options for the input; when empty, FFmpeg finds out.
std::vector<std::string> DecodePictures(std::span<const uint8_t> bytes, const std::string& format = "");

// The same for sound, as 16-bit samples.
Bytes DecodeSamples(std::span<const uint8_t> bytes, const std::string& format = "");

}  // namespace Korvane::Tessaro::Test
