#include "base/module.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace Korvane::Tessaro {
namespace {

constexpr size_t kMaxPath = 4096;

#if defined(_WIN32)

// The entry routine stores the library's own.
std::atomic<ModuleHandle> g_module = nullptr;

constexpr const char* kSeparators = "/\\";

std::string GetModulePath(ModuleHandle module)
{
    std::string path(kMaxPath, '\0');
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), path.data(), kMaxPath);
    path.resize(length < kMaxPath ? length : 0);
    return path;
}

ModuleHandle Load(const char* path)
{
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* Lookup(ModuleHandle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

#else

// Its address lies inside this library and is no module's handle.
char g_thisLibrary;

std::atomic<ModuleHandle> g_module = &g_thisLibrary;

constexpr const char* kSeparators = "/";

std::string GetModulePath(ModuleHandle module)
{
    link_map* map = nullptr;
    if (module == &g_thisLibrary) {
        Dl_info info;
        dladdr1(&g_thisLibrary, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP);
    } else if (module) {
        dlinfo(module, RTLD_DI_LINKMAP, &map);
    }
    if (map && map->l_name[0] != '\0') {
        return map->l_name;
    }
    std::string path(kMaxPath, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), kMaxPath);
    path.resize(length > 0 && static_cast<size_t>(length) < kMaxPath ? static_cast<size_t>(length) : 0);
    return path;
}

ModuleHandle Load(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* Lookup(ModuleHandle library, const char* name)
{
    return dlsym(library, name);
}

#endif

}  // namespace

void SetModuleHandle(ModuleHandle module)
{
    g_module = module;
}

std::string GetModuleDirectory(ModuleHandle module)
{
    const std::string path = GetModulePath(module);
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

ModuleHandle LoadLibraryFile(const std::string& path)
{
    return path.ends_with(".dll") ? Load(path.c_str()) : nullptr;
}

ModuleHandle LoadLibraryFromModuleDir(const std::string& fileName)
{
    const std::string directory = GetModuleDirectory(g_module);
    return directory.empty() ? nullptr : LoadLibraryFile(directory + fileName);
}

void* GetLibrarySymbol(ModuleHandle library, const char* name)
{
    return library ? Lookup(library, name) : nullptr;
}

}  // namespace Korvane::Tessaro
