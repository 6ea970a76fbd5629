// Writes a seed for the stream fuzzer from each format's sample: fuzz_seeds DIRECTORY.
#include <cstdio>
#include <fstream>

#include "fuzzinput.h"
#include "support/formats.h"
#include "tessaro/tessaro.h"

using namespace Korvane::Tessaro;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
        return 1;
    }
    constexpr uint8_t kPacketCode = 200;  // 1400 bytes
    for (const Test::Format& format : Test::FormatsOn(TZ_PARSE_STREAM)) {
        const Test::Sample sample = format.make();
        for (const auto streamType : {static_cast<uint8_t>(format.streamType), uint8_t{TZ_STREAM_UNKNOWN}}) {
            const std::string path =
                std::string(argv[1]) + "/" + format.name + (streamType ? "" : "-detected");
            std::ofstream seed(path, std::ios::binary);
            const uint8_t header[Fuzz::kHeaderSize] = {streamType, kPacketCode};
            seed.write(reinterpret_cast<const char*>(header), sizeof(header));
            seed.write(reinterpret_cast<const char*>(sample.bytes.data()),
                       static_cast<std::streamsize>(sample.bytes.size()));
            if (!seed) {
                std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
