// A host that loads the library itself, sets it to work and walks away from it: it unloads the library,
// returns from main or calls exit while a stream handle and a file handle are live and the file's pass is
// running, or leaves while its own index callback never returns. Whatever it does, the process must neither
// hang nor crash. Exit code 0 when it went as planned.
//
// tessaro_unload_host LIBRARY unload|return|exit|stuck
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "support/files.h"
#include "support/modules.h"
#include "support/writers/kvav.h"
#include "tessaro/tessaro.h"

using namespace Korvane::Tessaro::Test;

namespace {

using CreateTessaroFn = int32_t(TZ_CALL*)(uint32_t bufferSize);
using ParseDataFn = int32_t(TZ_CALL*)(int32_t handle, const uint8_t* data, uint32_t length);
using CreateFileParserFn = int32_t(TZ_CALL*)(const char* path, TZ_IndexCallBack callback, void* user);
using GetProcessFn = int32_t(TZ_CALL*)(int32_t handle, uint32_t* percent);

// Some 10000 frames, which the callback slows down enough that the pass lasts well beyond the host's walking
// away. A pass looks for its end between blocks of 1 MiB, which hold some 2400 of them.
constexpr int kCopies = 200;
constexpr int kFramesPerPause = 8;
constexpr int kFramesBeforeLeaving = 10;

std::atomic<int> g_indexed = 0;
bool g_stuck = false;

int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO*, int32_t, void*)
{
    const int indexed = frame ? ++g_indexed : g_indexed.load();
    while (g_stuck && indexed >= kFramesBeforeLeaving) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (indexed % kFramesPerPause == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

template <typename Function>
Function Lookup(void* library, const char* name)
{
    return reinterpret_cast<Function>(ModuleSymbol(library, name));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return Fail("usage: tessaro_unload_host LIBRARY unload|return|exit|stuck");
    }
    const std::string libraryPath = argv[1];
    const std::string_view way = argv[2];
    g_stuck = way == "stuck";

    Bytes recording;
    const Bytes copy = WriteKvav(H264Clip()).bytes;
    for (int i = 0; i < kCopies; ++i) {
        recording.insert(recording.end(), copy.begin(), copy.end());
    }
    // Left behind when the process ends without destroying it.
    static const TempFile file(recording);

    void* library = OpenModule(libraryPath);
    if (!library) {
        return Fail("cannot load " + libraryPath + ": " + LastModuleError());
    }
    const auto createTessaro = Lookup<CreateTessaroFn>(library, "TZ_CreateTessaro");
    const auto parseData = Lookup<ParseDataFn>(library, "TZ_ParseData");
    const auto createFileParser = Lookup<CreateFileParserFn>(library, "TZ_CreateFileParser");
    const auto getProcess = Lookup<GetProcessFn>(library, "TZ_GetProcess");
    if (!createTessaro || !parseData || !createFileParser || !getProcess) {
        return Fail("the library lacks a function");
    }

    const int32_t stream = createTessaro(0);
    if (stream == 0 || parseData(stream, copy.data(), static_cast<uint32_t>(copy.size())) != TZ_SUCCESS) {
        return Fail("the stream handle does not parse");
    }
    const int32_t parser = createFileParser(file.Path().c_str(), OnIndex, nullptr);
    if (parser == 0) {
        return Fail("no file handle");
    }
    while (g_indexed < kFramesBeforeLeaving) {
        std::this_thread::yield();
    }
    uint32_t percent = 0;
    if (getProcess(parser, &percent) != TZ_SUCCESS || percent == 100) {
        return Fail("the pass is not running");
    }

    if (way == "unload") {
        if (!CloseModule(library)) {
            return Fail("cannot unload: " + LastModuleError());
        }
        if (ModuleIsLoaded(libraryPath)) {
            return Fail("still loaded");
        }
        // The worker is gone with the library: it calls back no more.
        const int indexed = g_indexed;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return g_indexed == indexed ? 0 : Fail("the worker goes on after the unload");
    }
    if (way == "exit") {
        std::exit(0);
    }
    return 0;
}
