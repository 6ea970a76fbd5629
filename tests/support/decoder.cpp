/*
 * Runs the ffmpeg program on bytes put in a temporary file and reads back what it wrote to a
 * second one, either hashes of pictures or raw samples.
 */
#include "support/decoder.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/files.h"

namespace Korvane::Tessaro::Test {
namespace {

Bytes RunFfmpeg(std::span<const uint8_t> bytes, const std::string& format, const std::string& outputOptions)
{
    const TempFile input(bytes);
    const TempFile output;
    // Options before -i apply to the input, those after it to the output. TempFile has already
    // created the output, so -y is needed to overwrite it without a question.
    const std::string command = "ffmpeg -nostdin -v fatal -y -threads 1 " +
                                (format.empty() ? "" : "-f " + format) + " -i '" + input.Path() + "' " +
                                outputOptions + " '" + output.Path() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return ReadFile(output.Path());
}

}  // namespace

bool CanDecode()
{
    return TESSARO_CAN_RUN_FFMPEG;
}

std::vector<std::string> DecodePictures(std::span<const uint8_t> bytes, const std::string& format)
{
    // Passthrough keeps FFmpeg from repeating or dropping pictures to even out the rate, which
    // would change the number of hashes.
    const Bytes listing =
        RunFfmpeg(bytes, format, "-map 0:v:0 -fps_mode passthrough -autoscale 0 -f framemd5");
    std::istringstream lines(std::string(listing.begin(), listing.end()));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with('#')) {
            // The hash is the last column of a framemd5 line.
            hashes.push_back(line.substr(line.rfind(' ') + 1));
        }
    }
    return hashes;
}

Bytes DecodeSamples(std::span<const uint8_t> bytes, const std::string& format)
{
    return RunFfmpeg(bytes, format, "-map 0:a:0 -f s16le");
}

}  // namespace Korvane::Tessaro::Test
