/*
 * Keeps the benchmark's inputs in one folder. LoadInput reads a file from it, or makes the bytes
 * and stores them there for the next run. Pictures cuts the raw H.264 input on its first call and
 * hands out the same clip afterwards.
 */
#include "inputs.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "libav.h"
#include "support/files.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Bench {
namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void SetInputFolder(std::string folder)
{
    Folder() = std::move(folder);
}

std::string InputPath(const std::string& name)
{
    return (std::filesystem::path(Folder()) / name).string();
}

Bytes LoadInput(const std::string& name, Bytes (*make)())
{
    const std::string path = InputPath(name);
    if (std::filesystem::exists(path) || !make) {
        return Test::ReadFile(path);
    }
    Bytes bytes = make();
    // The bytes go to another name and are renamed once the stream is closed, so a run killed
    // during the write leaves no partial file that the next run would load.
    const std::string partial = path + ".part";
    std::ofstream(partial, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(partial, path);
    return bytes;
}

const Clip& Pictures()
{
    static const Clip clip = [] {
        std::vector<bool> keys;
        const auto units = CutRawH264(LoadInput("video.h264"), keys);
        Clip pictures;
        for (size_t n = 0; n < units.size(); ++n) {
            pictures.push_back({units[n], keys[n] ? TZ_SUBTYPE_I : TZ_SUBTYPE_P, 1920, 1080});
        }
        return pictures;
    }();
    return clip;
}

}  // namespace Korvane::Tessaro::Bench
