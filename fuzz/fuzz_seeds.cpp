// Writes the fuzzers' seeds: fuzz_seeds stream|file DIRECTORY. Each format's sample is written once with its
// stream type and once to be detected; the file fuzzer also has the real recordings of the tests' data.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzzinput.h"
#include "support/files.h"
#include "support/formats.h"
#include "tessaro/tessaro.h"

using namespace Korvane::Tessaro;

namespace {

bool WriteSeed(const std::string& path, std::span<const uint8_t> header, std::span<const uint8_t> bytes)
{
    std::ofstream seed(path, std::ios::binary);
    seed.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!seed) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    }
    return static_cast<bool>(seed);
}

bool WriteStreamSeeds(const std::string& directory)
{
    constexpr uint8_t kPacketCode = 200;  // 1400 bytes
    for (const Test::Format& format : Test::FormatsOn(TZ_PARSE_STREAM)) {
        const Test::Sample sample = format.make();
        for (const auto streamType : {static_cast<uint8_t>(format.streamType), uint8_t{TZ_STREAM_UNKNOWN}}) {
            const uint8_t header[Fuzz::kHeaderSize] = {streamType, kPacketCode};
            if (!WriteSeed(directory + "/" + format.name + (streamType ? "" : "-detected"), header,
                           sample.bytes)) {
                return false;
            }
        }
    }
    return true;
}

bool WriteFileSeeds(const std::string& directory)
{
    for (const Test::Format& format : Test::FormatsOn(TZ_PARSE_FILE)) {
        const Test::Sample sample = format.make();
        for (const auto streamType : {static_cast<uint8_t>(format.streamType), uint8_t{TZ_STREAM_UNKNOWN}}) {
            const uint8_t header[Fuzz::kFileHeaderSize] = {streamType, 0};
            if (!WriteSeed(directory + "/" + format.name + (streamType ? "" : "-detected"), header,
                           sample.bytes)) {
                return false;
            }
        }
    }
    // The recordings beside their lists of pictures, times and streams.
    for (const char* folder : {"mp4", "mkv", "asf", "muxed"}) {
        for (const auto& entry : std::filesystem::directory_iterator(Test::DataPath(folder))) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".pictures" || extension == ".times" || extension == ".streams" ||
                extension == ".sounds" || extension == ".sh") {
                continue;
            }
            const uint8_t header[Fuzz::kFileHeaderSize] = {TZ_STREAM_UNKNOWN, 0};
            const std::string name = std::string(folder) + "-" + entry.path().filename().string();
            if (!WriteSeed(directory + "/" + name, header, Test::ReadFile(entry.path().string()))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view road = argc == 3 ? argv[1] : "";
    if (road != "stream" && road != "file") {
        std::fprintf(stderr, "usage: fuzz_seeds stream|file DIRECTORY\n");
        return 1;
    }
    return (road == "stream" ? WriteStreamSeeds(argv[2]) : WriteFileSeeds(argv[2])) ? 0 : 1;
}
